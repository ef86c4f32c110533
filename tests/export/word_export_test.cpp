// The export's steps as Word would see them (through the recording stand-in)
// and as a user would find them in the document (through the built-in server).
#include "document_server.h"
#include "docx_reader.h"
#include "docx_writer.h"
#include "export_document.h"
#include "file_output.h"
#include "recording_automation.h"
#include "word_export.h"

#include "document_record.h"
#include "emf_renderer.h"
#include "exception.h"
#include "gbk_codec.h"
#include "pdf417_barcode.h"
#include "pdf417_decoder.h"
#include "picture_decoder.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using trelvanic::test::RecordingAutomation;

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override { Application = std::make_unique<QApplication>(Argc, Argv); }
    void TearDown() override { Application.reset(); }

private:
    // QApplication keeps references to argc and argv for its whole life, so both live here as
    // members rather than as locals of SetUp. Name is a writable buffer holding "export" and its
    // terminator, and Argv ends in the customary null pointer.
    int Argc = 1;
    char Name[7] = "export";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> Application;
};
// Registering at namespace scope hands the environment to gtest during static initialisation. Each
// test then runs with one QApplication that is created before the first test and destroyed after
// the last.
testing::Environment* const Environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// The text fields are stored in GBK. The title carries a CR LF, so it comes out as two lines: "关于"
// and "年度归档" are separate in the information string and in the document's paragraphs.
TDocumentFields SampleFields() {
    TDocumentFields fields;
    fields.BarcodeNumber = Utf8ToGbk("2026-017", "条码编号");
    fields.IssuingUnit = Utf8ToGbk("市档案局", "发文单位");
    fields.DocumentTitle = Utf8ToGbk("关于\r\n年度归档", "文件标题");
    fields.SecrecyLevel = Utf8ToGbk("秘密", "秘密等级");
    fields.SecrecyPeriod = Utf8ToGbk("10年", "保密期限");
    fields.Urgency = Utf8ToGbk("无", "紧急程度");
    fields.DocumentDate = "20261211";
    fields.BarcodeDate = "20261211";
    return fields;
}

// This is the note as the recording automation prints a string argument: quoted, with control
// characters escaped. So "\\n\\r" is literal backslash text in the log, not a line break.
const std::string kNote = "String \"\\n\\r\\n\\r使用方法：鼠标右击条码图片复制后可粘贴至其他文档。"
                          "更多详情请访问：" + std::string(ProductWebSite) + "\"";
// Every field ends in an escaped CR, and the title's CR LF shows as "\\r\\n" between its halves.
// The "\\" and "r" split across two literals still joins into one escaped CR.
const std::string kInformation =
    "String \"公文二维条码信息字段表\\n\\r条码版本标识：GB0626-2005\\r条码编号：2026-017\\r"
    "发文单位：市档案局\\r文种或刊名：\\r文号或期号：\\r主送单位：\\r文件标题：关于\\r\\n年度归档\\"
    "r"
    "秘密等级：秘密10年\\r紧急程度：无\\r成文日期：20261211\\r发布层次：\\r条码制作单位：\\r"
    "条码制作日期：20261211\\r自定义字段：\\n\\r\"";

// One export with no Word running, operation by operation.
const std::vector<std::string> kExportWithoutRunningWord{
    "read fields",
    "clipboard 188 wide",
    "attach word.Application: no running instance",
    "create word.Application",
    "Word.Application get",
    "Application.Visible put(Boolean True)",
    "release Application",
    "Word.Documents get",
    "Documents.Add get",
    "release Documents",
    "Document.Paragraphs get",
    "Paragraphs.Item method(Integer 1)",
    "Paragraph.Range get",
    "release Paragraph",
    "release Paragraphs",
    "Range.InsertBefore method(" + kNote + ")",
    "release Range",
    "Word.Selection get",
    "Selection.Paste method",
    "release Selection",
    "read fields",
    "Document.Paragraphs get",
    "Paragraphs.Item method(Integer 1)",
    "Paragraph.Range get",
    "release Paragraph",
    "release Paragraphs",
    "Range.InsertBefore method(" + kInformation + ")",
    "release Range",
    "Document.Paragraphs get",
    "Paragraphs.Item method(Integer 1)",
    "Paragraph.Range get",
    "release Paragraph",
    "release Paragraphs",
    "Range.Font get",
    "Font.bold put(Boolean True)",
    "release Font",
    "release Range",
    "release Document",
    "release Word",
    "minimise",
};

std::vector<std::string> MemberCalls(const std::vector<std::string>& log) {
    std::vector<std::string> calls;
    // A trailing ": fails" is cut off, so a call the automation failed compares equal to the same
    // call in the successful run.
    for (const std::string& line : log)
        if (line.find('.') < line.find(' ') && !line.starts_with("attach") &&
            !line.starts_with("create"))
            calls.push_back(line.substr(0, line.rfind(": fails") == std::string::npos
                                               ? line.size()
                                               : line.rfind(": fails")));
    return calls;
}

// The barcode control as the main window sets it up.
class ExportTest : public testing::Test {
protected:
    // Each test gets a fresh fixture, so any test may change Fields or Barcode before exporting
    // without affecting the others.
    ExportTest() { UseWindowBarcodeSettings(Barcode); }

    // Field reads and clipboard hand-offs go into the same log the automation writes, so one list
    // shows them interleaved with the Word calls. The lambdas capture this and log by reference,
    // so the host must not outlive either.
    TWordExportHost Host(TAutomationServer& automation, std::vector<std::string>& log) {
        return TWordExportHost{
            [this, &log] {
                log.push_back("read fields");
                return Fields;
            },
            Barcode,
            [this, &log](std::unique_ptr<QMimeData> symbol) {
                // Logs the width of the bitmap handed over (188 pixels for the sample fields). The
                // mime data is then kept so that later checks, and the document server, can read
                // it.
                log.push_back("clipboard " +
                              std::to_string(qvariant_cast<QImage>(symbol->imageData()).width()) +
                              " wide");
                Clipboard = std::move(symbol);
            },
            automation,
            WordApplication,
            [&log] { log.push_back("minimise"); },
        };
    }

    // Runs the export with the built-in document server writing into the
    // folder; returns the document's path.
    QString ExportThroughTheDocumentServer(const QTemporaryDir& folder) {
        TDocumentServerOptions options;
        options.OutputFile = folder.filePath("export.docx");
        // The server reads the fixture's clipboard through a callback each time it asks. It
        // therefore sees whatever the export placed there earlier in this same run.
        options.Clipboard = [this] { return Clipboard.get(); };
        TDocumentServer server(options);
        // Host needs a log, but this path never checks it.
        std::vector<std::string> log;
        ExportToWord(Host(server, log));
        return options.OutputFile;
    }

    TDocumentFields Fields = SampleFields();
    TPDF417Barcode Barcode;
    TWordApplication WordApplication;
    std::unique_ptr<QMimeData> Clipboard;
};

// An exact match on the whole log proves the order. Held() of zero shows every reference obtained
// was released, and the application wrapper ends disconnected.
TEST_F(ExportTest, WordSeesTheStepsInOrderAndEveryReferenceIsReleased) {
    RecordingAutomation word;
    ExportToWord(Host(word, word.Log));
    EXPECT_EQ(word.Log, kExportWithoutRunningWord);
    EXPECT_EQ(word.Held(), 0);
    EXPECT_FALSE(WordApplication.Connected());
}

TEST_F(ExportTest, ARunningWordIsUsedAsItIs) {
    RecordingAutomation word;
    word.WordRunning = true;
    ExportToWord(Host(word, word.Log));
    // With Word running, entry 2 becomes a successful attach and the create at index 3 disappears;
    // every later step is unchanged.
    std::vector<std::string> expected = kExportWithoutRunningWord;
    expected[2] = "attach word.Application";
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(word.Log, expected);
}

TEST_F(ExportTest, ATextTooBigEndsTheExportBeforeTheClipboard) {
    // 6000 characters make the record too big for the symbol.
    Fields.CustomField = std::string(6000, 'x');
    RecordingAutomation word;
    try {
        ExportToWord(Host(word, word.Log));
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "The text is too big");
    }
    // Only the field read happened, so the error stops the export before the clipboard and before
    // any automation.
    EXPECT_EQ(word.Log, std::vector<std::string>{"read fields"});
    EXPECT_EQ(Clipboard, nullptr);
    // The control is still left holding the record as its one line, but with an empty bitmap.
    ASSERT_EQ(Barcode.Lines()->Count(), 1);
    EXPECT_EQ(Barcode.Lines()->Strings(0).toStdString(), BuildDocumentRecord(Fields));
    EXPECT_TRUE(Barcode.SymbolBitmap().isNull() || Barcode.SymbolBitmap().width() == 0);
}

// When both attach and create fail, the clipboard has already been filled, so the user can still
// paste the symbol by hand.
TEST_F(ExportTest, NoWordToStartEndsTheExportWithTheSymbolOnTheClipboard) {
    RecordingAutomation word;
    word.WordInstalled = false;
    EXPECT_THROW(ExportToWord(Host(word, word.Log)), Exception);
    const std::vector<std::string> expected{"read fields", "clipboard 188 wide",
                                            "attach word.Application: no running instance",
                                            "create word.Application: not installed"};
    EXPECT_EQ(word.Log, expected);
    EXPECT_NE(Clipboard, nullptr);
    EXPECT_EQ(word.Held(), 0);
}

TEST_F(ExportTest, AFailedCallStopsThereAndReleasesEverything) {
    const std::vector<std::string> allCalls = MemberCalls(kExportWithoutRunningWord);
    // Counting the member calls in the full run gives 19, from "Word.Application get" to
    // "Font.bold put(Boolean True)".
    ASSERT_EQ(allCalls.size(), 19u);
    for (int failing = 1; failing <= static_cast<int>(allCalls.size()); ++failing) {
        SCOPED_TRACE("failing call " + std::to_string(failing) + ": " +
                     allCalls[static_cast<size_t>(failing) - 1]);
        RecordingAutomation word;
        // FailAtCall counts from 1, so each pass fails one more call along the sequence.
        word.FailAtCall = failing;
        // Cleared so that each pass shows the clipboard filled again before the first Word call.
        Clipboard = {};
        EXPECT_THROW(ExportToWord(Host(word, word.Log)), Exception);

        const std::vector<std::string> calls = MemberCalls(word.Log);
        // The calls made must be exactly the prefix ending at the failing one, so nothing runs
        // after a failure. For example, failing = 4 stops at "Documents.Add get".
        EXPECT_EQ(calls, std::vector<std::string>(allCalls.begin(), allCalls.begin() + failing));
        // After the failure, cleanup releases what was held: the log ends in a release and never
        // reaches minimise.
        EXPECT_TRUE(word.Log.back().starts_with("release")) << word.Log.back();
        EXPECT_EQ(word.Held(), 0);
        EXPECT_EQ(std::count(word.Log.begin(), word.Log.end(), "minimise"), 0);
        EXPECT_NE(Clipboard, nullptr);
    }
}

// The clipboard keeps the control's bitmap for every program, and offers the
// same symbol as vector pictures: drawn at 96 pixels an inch, the metafile is
// the bitmap inside two modules of white.
TEST_F(ExportTest, TheClipboardOffersTheBitmapAndTheSameSymbolAsVector) {
    RecordingAutomation word;
    ExportToWord(Host(word, word.Log));
    ASSERT_NE(Clipboard, nullptr);
    const QImage bitmap = qvariant_cast<QImage>(Clipboard->imageData());
    EXPECT_EQ(bitmap.convertToFormat(QImage::Format_RGB32),
              Barcode.GetExportBitmap().convertToFormat(QImage::Format_RGB32));
    // 96 / 25.4 is 96 pixels an inch expressed per millimetre. At that scale the metafile is 4
    // pixels larger each way, which is two white modules of one pixel on every side.
    const QImage metafile =
        trelvanic::test::RenderEmf(Clipboard->data(MetafileMimeType), 96 / 25.4);
    ASSERT_EQ(metafile.size(), bitmap.size() + QSize(4, 4));
    EXPECT_EQ(metafile.copy(2, 2, bitmap.width(), bitmap.height())
                  .convertToFormat(QImage::Format_RGB32),
              bitmap.convertToFormat(QImage::Format_RGB32));
    const QImage ground = metafile.convertToFormat(QImage::Format_Grayscale8);
    // Only the two top and two bottom rows are scanned across the full width; the side margins are
    // covered by the size check and the inner comparison.
    for (int x = 0; x < ground.width(); ++x)
        for (const int y : {0, 1, ground.height() - 2, ground.height() - 1})
            ASSERT_EQ(qGray(ground.pixel(x, y)), 255) << x << "," << y;
    const QByteArray svg = Clipboard->data("image/svg+xml");
    // 50.8 mm is two inches.
    EXPECT_TRUE(svg.contains("width=\"50.8mm\"")) << svg.left(300).toStdString();
}

// Every picture is read back before it leaves: with modules spoilt past what
// the error correction repairs, in the bitmap or in the vector drawing, the
// export stops with the reason and nothing reaches the clipboard or Word. A
// single spoilt module is repaired by any reader and is no reason to stop.
TEST_F(ExportTest, ASymbolThatDoesNotReadBackIsNeverHandedOut) {
    struct Case {
        const char* Name;
        int SpoiltCheck; // 1: the bitmap, 2: the vector drawing
        int Columns;     // module columns flipped from the 20th on
        bool EveryRow;   // or only in the second symbol row
        bool HandedOut;
    };
    const Case cases[] = {
        {"bitmap, one module", 1, 1, false, true},
        {"bitmap, a data column", 1, 17, true, false},
        {"vector drawing, a data column", 2, 17, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Clipboard.reset();
        RecordingAutomation word;
        TWordExportHost host = Host(word, word.Log);
        int checks = 0;
        // Replaces the host's read-back with one that spoils a copy of the picture on the chosen
        // check and then runs the real check. checks counts the calls: 1 is the bitmap, 2 the
        // vector drawing.
        host.ReadBack = [&](const TMonoRaster& picture, std::string_view meant) {
            TMonoRaster spoilt = picture;
            if (++checks == c.SpoiltCheck) {
                // The vector drawing has a quiet zone of two modules; rows are two high.
                const int32_t quiet = c.SpoiltCheck == 2 ? 2 : 0;
                // Spoiling only the second symbol row skips the quiet rows and the first two-high
                // row. For the vector drawing that gives top = 4 and bottom = 6; for the bitmap,
                // top = 2 and bottom = 4.
                const int32_t top = c.EveryRow ? 0 : quiet + 2;
                const int32_t bottom = c.EveryRow ? spoilt.Height : top + 2;
                for (int32_t y = top; y < bottom; ++y) {
                    uint8_t* line = spoilt.Bits.data() + static_cast<size_t>(y) * spoilt.BytesPerLine;
                    // The bits are packed MSB first. For x = 20, this flips byte 2 with mask 0x80
                    // >> 4 = 0x08; 17 columns flip x = 20 through 36.
                    for (int32_t x = quiet + 20; x < quiet + 20 + c.Columns; ++x)
                        line[x / 8] = static_cast<uint8_t>(line[x / 8] ^ (0x80u >> (x % 8)));
                }
            }
            CheckSymbolReadsBack(spoilt, meant);
        };
        // A single flipped module is repaired on reading, so the export runs exactly as usual.
        if (c.HandedOut) {
            ExportToWord(host);
            EXPECT_NE(Clipboard, nullptr);
            EXPECT_EQ(word.Log, kExportWithoutRunningWord);
            continue;
        }
        try {
            ExportToWord(host);
            ADD_FAILURE() << "handed out";
        } catch (const TSymbolMisread& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("The barcode was not handed out"))
                << error.what();
        }
        EXPECT_EQ(Clipboard, nullptr);
        EXPECT_EQ(word.Log, std::vector<std::string>{"read fields"});
    }
}

// The command-line tool builds the export's document without automation:
// the same parts, byte for byte, as the export's calls make the server write.
TEST_F(ExportTest, TheServersDocumentIsTheDocumentCoresByteForByte) {
    QTemporaryDir folder;
    const QString exportedFile = ExportThroughTheDocumentServer(folder);
    const QString direct = folder.filePath("direct.docx");
    // The same fields go straight through the document builder and the docx writer, with no
    // automation involved.
    WriteFileWhole(direct.toStdString(), WriteDocx(BuildExportDocument(Fields)));
    // Comparing the parts rather than the zip files ignores archive-level differences, such as
    // timestamps and compression, while still requiring identical part contents.
    const auto exported = trelvanic::test::ReadDocxParts(exportedFile);
    EXPECT_EQ(exported.size(), 5u) << "types, relations, document, its relations, the picture";
    EXPECT_EQ(exported, trelvanic::test::ReadDocxParts(direct));
}

TEST_F(ExportTest, TheDocumentServerWritesHeadingFieldsSymbolAndNote) {
    QTemporaryDir folder;
    const trelvanic::test::DocxContent docx =
        trelvanic::test::ReadDocx(ExportThroughTheDocumentServer(folder));
    ASSERT_TRUE(docx.Error.isEmpty()) << docx.Error.toStdString();
    QStringList texts;
    for (const auto& paragraph : docx.Paragraphs)
        texts.push_back(paragraph.Text);
    // The title's CR LF yields two paragraphs, the pasted symbol reads back as the "[picture]"
    // marker, and the note's escaped breaks give the empty paragraphs around it.
    const QStringList expected{"公文二维条码信息字段表",
                               "",
                               "条码版本标识：GB0626-2005",
                               "条码编号：2026-017",
                               "发文单位：市档案局",
                               "文种或刊名：",
                               "文号或期号：",
                               "主送单位：",
                               "文件标题：关于",
                               "年度归档",
                               "秘密等级：秘密10年",
                               "紧急程度：无",
                               "成文日期：20261211",
                               "发布层次：",
                               "条码制作单位：",
                               "条码制作日期：20261211",
                               "自定义字段：",
                               "",
                               "[picture]",
                               "",
                               "",
                               "使用方法：鼠标右击条码图片复制后可粘贴至其他文档。更多详情请访问：" +
                                   QString(ProductWebSite)};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(docx.Paragraphs[0].BoldText, "公文二维条码信息字段表");
    // Bold is checked on every paragraph after the first, so the bold put affects only the
    // heading.
    for (size_t i = 1; i < docx.Paragraphs.size(); ++i)
        EXPECT_TRUE(docx.Paragraphs[i].BoldText.isEmpty()) << i;

    ASSERT_EQ(docx.Images.size(), 1u);
    const trelvanic::test::DecodedSymbol decoded =
        trelvanic::test::DecodePDF417Picture(docx.Images.begin()->second);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    const std::string record = BuildDocumentRecord(Fields);
    EXPECT_EQ(trelvanic::test::Hex(decoded.Bytes),
              trelvanic::test::Hex(std::vector<uint8_t>(record.begin(), record.end())));
}

} // namespace
