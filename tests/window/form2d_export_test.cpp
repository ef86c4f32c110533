/*
 * Drives the main window's export and checks what it leaves on the clipboard. The picture is
 * decoded back to bytes and compared in hex with a record written out by hand. Each fixture test
 * first puts a marker text on the clipboard, so a stopped or failed export can be seen to leave it
 * untouched. The window's AskGoOn hook stands in for the clerk's answer to the warning about
 * carets and control characters. The last test checks the .docx written to a temporary documents
 * folder.
 */
#include "document_record.h"
#include "window_test_environment.h"

#include "Unit2d.h"
#include "docx_reader.h"
#include "picture_decoder.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace {

using trelvanic::test::DecodedSymbol;
using trelvanic::test::DecodePDF417Picture;
using trelvanic::test::Hex;

// Reads whatever picture the export put on the clipboard, so a test sees exactly what the clerk
// would paste.
DecodedSymbol DecodeClipboardSymbol() {
    return DecodePDF417Picture(QApplication::clipboard()->image());
}

// Turns the expected record into bytes so both sides go through Hex, and a mismatch shows as hex
// digits rather than as GBK text.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class Form2dExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShownErrors().clear();
        // This marker text is what the stopped and failed exports are checked against: if it is
        // still there, nothing was copied.
        QApplication::clipboard()->setText(QStringLiteral("held before the export"));
    }

    void Export() { QTest::mouseClick(Form.BitBtn1, Qt::LeftButton); }

    TForm2d Form;
};

// The window as it starts: "无" twice and today's date twice, 46 bytes.
TEST_F(Form2dExportTest, TheStartWindowsSymbolScansToItsRecord) {
    Export();
    // The streamed message is only built when the assertion fails, so indexing element 0 is
    // reached only when the list is not empty.
    ASSERT_TRUE(ShownErrors().empty()) << ShownErrors()[0].Message.toStdString();

    const QImage picture = QApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    // PDF417 rows are 17 modules each for the start pattern, the left indicator and the right
    // indicator, 18 for the stop pattern, and 17 per data column. With seven columns that gives
    // 17+17+7×17+17+18 = 188 pixels.
    EXPECT_EQ(picture.width(), 188) << "seven data columns, one pixel per module";
    EXPECT_EQ(picture.height() % 2, 0) << "every row two pixels high";

    const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
    // The parts add up as 11 for the header, 7 carets, 3 for each two-byte value with its caret, 8
    // for each date, then 3 and 3 more carets and the closing pipe: 11+7+3+3+8+3+8+3 = 46.
    const std::string record =
        "GB0626-2005^^^^^^^\xCE\xDE^\xCE\xDE^" + today + "^^^" + today + "^^|";
    ASSERT_EQ(record.size(), 46u);
    const DecodedSymbol decoded = DecodeClipboardSymbol();
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(Hex(decoded.Bytes), Hex(Bytes(record)));
}

// A caret makes an office reading the symbol lose fields: the clerk is told
// before the symbol goes out, in the window's language, and may stop there.
TEST_F(Form2dExportTest, ACaretOrAControlCharacterIsWarnedOfBeforeTheSymbolGoesOut) {
    Form.Edit1->setText("0001");
    Form.Memo1->setPlainText("关于^|通知");
    // U+0007 is a control character with no glyph, so the warning has to show it by its code.
    Form.Edit2->setText(QStringLiteral("办公厅") + QChar(0x07));
    QStringList asked;
    Form.AskGoOn = [&asked](const QString& warning) {
        asked << warning;
        // Returning false is the clerk choosing to stop, so the export must not reach the
        // clipboard.
        return false;
    };
    Export();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("字段“文件标题”含有 \"^|\""))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("字段“发文单位”含有看不见的控制字符（\\x07）")))
        << asked[0].toStdString();
    // U+2407 is the Unicode control picture for code 0x07, so the warning also shows the character
    // in visible form.
    EXPECT_TRUE(asked[0].contains(QChar(0x2407))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("仍然生成条码吗？"))) << asked[0].toStdString();
    // Stopped: nothing went out.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("held before the export"));
    EXPECT_TRUE(ShownErrors().empty());

    // Without them, nothing is asked.
    Form.Memo1->setPlainText("关于通知");
    Form.Edit2->setText(QStringLiteral("办公厅"));
    Export();
    // The count is still one: clean fields raise no question, and the export goes straight
    // through.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(Form2dExportTest, MultiLineFieldsReachTheSymbolWithCrLf) {
    Form.Edit1->setText("No-1");
    Form.Memo1->setPlainText("标题\nL2");
    Form.ComboBox1->setCurrentIndex(2); // 机密
    Form.Edit6->setText("10年");
    Form.Edit7->setText("20240102");
    Form.Edit9->setText("20240103");
    Form.Memo2->setPlainText("a^b|c\n");
    // The record holds a caret and a pipe, so the warning comes up; answering true lets the symbol
    // out anyway.
    Form.AskGoOn = [](const QString&) { return true; }; // the clerk goes on
    Export();
    ASSERT_TRUE(ShownErrors().empty()) << ShownErrors()[0].Message.toStdString();

    // The secrecy level and its period are joined with no caret between them. Line breaks become
    // CR LF. The custom field keeps its own caret and pipe, so the record ends in that field's
    // text and then the closing "^|".
    const std::string record = "GB0626-2005^No-1^^^^^\xB1\xEA\xCC\xE2\r\nL2^\xBB\xFA\xC3\xDC"
                               "10\xC4\xEA^"
                               "\xCE\xDE^20240102^^^20240103^a^b|c\r\n^|";
    const DecodedSymbol decoded = DecodeClipboardSymbol();
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(Hex(decoded.Bytes), Hex(Bytes(record)));
}

// A failed export is reported through the default handler and leaves the
// clipboard as it was; the window stays usable and exports again.
TEST_F(Form2dExportTest, AFailedExportIsShownAndLeavesTheClipboard) {
    // Shown is the English message expected on the first line, or null when the case only checks
    // that the message names the field.
    struct Case {
        const char* Name;
        std::function<void(TForm2d&)> Fill;
        const char* Shown;
    };
    const std::vector<Case> cases{
        {"record too long for one symbol",
         [](TForm2d& f) { f.Memo2->setPlainText(QString(6000, u'x')); }, "The text is too big"},
        {"character outside GBK", [](TForm2d& f) { f.Edit4->setText("第😀号"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ShownErrors().clear();
        // Each case gets a fresh window, so the filled fields and any state left by a failed
        // export do not carry into the next case.
        TForm2d form;
        c.Fill(form);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

        ASSERT_EQ(ShownErrors().size(), 1u);
        EXPECT_EQ(ShownErrors()[0].Caption, "Trelvanic");
        if (c.Shown) {
            // The message as it stands, then in the clerk's words by how much
            // the record is over, and its longest field.
            const QStringList lines = ShownErrors()[0].Message.split(u'\n');
            ASSERT_EQ(lines.size(), 2) << ShownErrors()[0].Message.toStdString();
            EXPECT_EQ(lines[0], QString(c.Shown) + ".");
            // The byte count in the message is checked against the length of the record the window
            // would build from the same fields.
            const size_t bytes = BuildDocumentRecord(form.ReadDocumentFields()).size();
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("记录共 %1 字节").arg(bytes)))
                << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral("最长的字段：“自定义字段”6000 字节")))
                << lines[1].toStdString();
        } else
            EXPECT_TRUE(ShownErrors()[0].Message.contains("文号或期号"))
                << ShownErrors()[0].Message.toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), "held before the export");
        EXPECT_FALSE(form.isMinimized());

        // Clearing both fields used by the cases removes either cause of failure. The export that
        // follows must work, and the error count staying at one shows it raised no new error.
        form.Memo2->clear();
        form.Edit4->clear();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(ShownErrors().size(), 1u);
        EXPECT_FALSE(QApplication::clipboard()->image().isNull());
        // Putting the marker back lets the next case's clipboard check mean something.
        QApplication::clipboard()->setText(QStringLiteral("held before the export"));
    }
}

// The window's own export goes to the desktop's server: here the built-in one,
// writing into the documents folder under the barcode number and opening
// nothing while the opener is switched off.
TEST(Form2dDocumentTest, WritesIntoTheDocumentsFolderUnderTheBarcodeNumber) {
    QTemporaryDir documents;
    const TDocumentFolderScope folder(documents.path());
    TForm2d form;
    form.show();
    form.Edit1->setText("No/7");
    // This calls the handler directly rather than clicking, so the window is on screen but no
    // event delivery is involved.
    form.BitBtn1Click();

    // Hidden files are listed too, so a stray hidden file left next to the document would make the
    // count fail.
    const QStringList files = QDir(documents.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    // The slash in "No/7" cannot appear in a file name and comes out as an underscore. More text
    // follows before the extension.
    EXPECT_TRUE(files[0].startsWith("No_7_") && files[0].endsWith(".docx"))
        << files[0].toStdString();
    // A successful export into a document minimizes the window, unlike the failed export above,
    // which leaves it up.
    EXPECT_TRUE(form.isMinimized());

    const trelvanic::test::DocxContent docx =
        trelvanic::test::ReadDocx(documents.filePath(files[0]));
    ASSERT_TRUE(docx.Error.isEmpty()) << docx.Error.toStdString();
    ASSERT_FALSE(docx.Paragraphs.empty());
    EXPECT_EQ(docx.Paragraphs[0].BoldText, "公文二维条码信息字段表");
    // The document must carry exactly one picture, the symbol.
    EXPECT_EQ(docx.Images.size(), 1u);
}

} // namespace
