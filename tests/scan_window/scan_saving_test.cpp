// The reading window's table saved for the office's ledger: the CSV as the
// document core writes it, the workbook read back with libzip (a reader
// independent of the writer), values kept as text, and a failed save that
// names the file and leaves nothing behind.
#include "window_test_environment.h"

#include "docx_reader.h"
#include "exception.h"
#include "scan_window.h"
#include "scan_window_fixtures.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>
#include <string>

using namespace trelvanic::test;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// below instead of ending the test.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& folder) {
    // Hidden entries are listed too, so a leftover file of a failed save shows even if hidden. The
    // list is sorted by name, so two listings compare equal.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class ScanSavingTest : public ::testing::Test {
protected:
    // Two documents, the second with a value a spreadsheet would run.
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        // Index 13 is the custom field. Its "附件：无" is replaced, which is why the workbook test
        // skips that value for S-0002.
        auto values = DocumentValues("S-0002");
        values[13] = "=1+2";
        First = WriteTestFile(Folder, "first.png", SymbolPng(DocumentRecord("S-0001")));
        Second =
            WriteTestFile(Folder, "second.pdf", SymbolPdf({BuildDocumentRecord(FieldsOf(values))}));
        // The rows come in the order the files were given: the PNG first, then the PDF's page.
        ReadAndWait(Window, {First, Second});
        ASSERT_EQ(Window.Rows().size(), 2u);
    }

    QTemporaryDir Folder;
    QString First, Second;
    TScanWindow Window;
};

TEST_F(ScanSavingTest, CsvHoldsEveryRowAsTheLedgerHasIt) {
    const QString path = Folder.filePath("ledger.csv");
    Window.SaveAsCsv(path);

    // The window's CSV must be byte for byte what ScanReportCsv makes of the same symbols.
    std::vector<TScannedSymbol> symbols;
    for (const TScanRow& row : Window.Rows())
        symbols.push_back(row.Symbol);
    const QByteArray bytes = FileBytes(path);
    EXPECT_EQ(bytes.toStdString(), ScanReportCsv(symbols));
    const QString csv = QString::fromUtf8(bytes);
    // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. The file cell
    // holds the full path.
    EXPECT_TRUE(csv.startsWith("\uFEFF文件,页码,条码编号,发文单位,文种或刊名,文号或期号,主送单位,"
                               "文件标题,秘密等级,保密期限,紧急程度,成文日期,发布层次,条码制作单位,"
                               "条码制作日期,自定义字段,问题\r\n" +
                               First + ",1,S-0001,国务院办公厅,通知,"))
        << csv.toStdString();
    // A title's lines stay in one quoted cell.
    EXPECT_TRUE(csv.contains(",\"关于公文条码的通知\r\n（第二行）\",")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("\r\n" + Second + ",1,S-0002,")) << csv.toStdString();
    // The custom field keeps its apostrophe in the CSV, and the empty problems cell comes last
    // before CR LF.
    EXPECT_TRUE(csv.endsWith(",'=1+2,\r\n")) << csv.toStdString();
}

TEST_F(ScanSavingTest, WorkbookHoldsABoldHeaderAndARowASymbolWithWrappedLines) {
    const QString path = Folder.filePath("ledger.xlsx");
    Window.SaveAsWorkbook(path);

    const std::map<std::string, QByteArray> parts = ReadDocxParts(path);
    // Stops here when the file has no shared strings part, before the at() calls below could
    // throw.
    ASSERT_TRUE(parts.contains("xl/sharedStrings.xml")) << "not a workbook";
    const QString strings = QString::fromUtf8(parts.at("xl/sharedStrings.xml"));
    const QString sheet = QString::fromUtf8(parts.at("xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(parts.at("xl/styles.xml"));
    const QString book = QString::fromUtf8(parts.at("xl/workbook.xml"));

    EXPECT_TRUE(book.contains("name=\"公文条码\"")) << book.toStdString();
    for (int column = 0; column < ScanColumnCount; ++column)
        EXPECT_TRUE(strings.contains("<t>" + ScanColumnTitle(column) + "</t>"))
            << ScanColumnTitle(column).toStdString();
    for (const std::string_view number : {"S-0001", "S-0002"})
        for (const std::string& value : DocumentValues(number)) {
            if (number == "S-0002" && value == "附件：无") continue;
            EXPECT_TRUE(strings.contains(QString::fromStdString(value))) << value;
        }
    EXPECT_TRUE(strings.contains(First)) << strings.toStdString();
    EXPECT_TRUE(strings.contains(Second));
    // A scanned value stays a string: no formula, no apostrophe.
    EXPECT_TRUE(strings.contains("<t>=1+2</t>")) << strings.toStdString();
    // No formula element anywhere, so "=1+2" can only be a stored string.
    EXPECT_FALSE(sheet.contains("<f>"));

    // The header and a row a symbol; the pages as numbers.
    EXPECT_EQ(sheet.count("<row "), 3) << sheet.toStdString();
    // Column B is the page. Rows 2 and 3 must each hold the value 1.
    const QRegularExpression pageCell(QStringLiteral("<c r=\"B[23]\"[^>]*><v>1</v></c>"));
    EXPECT_EQ(sheet.count(pageCell), 2) << sheet.toStdString();

    // The header's format is bold; the title's wraps its lines.
    const auto styleOf = [&](const QString& cell) {
        const QRegularExpressionMatch match =
            QRegularExpression("<c r=\"" + cell + "\" s=\"(\\d+)\"").match(sheet);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    const QString formats =
        styles.section(QStringLiteral("<cellXfs"), 1).section("</cellXfs>", 0, 0);
    // Splitting on "<xf " leaves the cellXfs tag's own attributes as the first piece. mid(1) drops
    // it, so xfs[i] is format i. fontList is built the same way.
    const QStringList xfs = formats.split(QStringLiteral("<xf "), Qt::SkipEmptyParts).mid(1);
    const QString fonts = styles.section(QStringLiteral("<fonts"), 1).section("</fonts>", 0, 0);
    const QStringList fontList = fonts.split(QStringLiteral("<font>"), Qt::SkipEmptyParts).mid(1);
    ASSERT_LT(styleOf("A1"), xfs.size()) << styles.toStdString();
    const int headerFont = QRegularExpression(QStringLiteral("fontId=\"(\\d+)\""))
                               .match(xfs[styleOf("A1")])
                               .captured(1)
                               .toInt();
    ASSERT_LT(headerFont, fontList.size()) << styles.toStdString();
    EXPECT_TRUE(fontList[headerFont].contains("<b/>")) << styles.toStdString();
    // H is the title column and C the barcode number (A file, B page, C onward the fields). Only
    // the title wraps.
    EXPECT_TRUE(xfs[styleOf("H2")].contains("wrapText=\"1\"")) << styles.toStdString();
    EXPECT_FALSE(xfs[styleOf("C2")].contains("wrapText=\"1\"")) << styles.toStdString();
}

TEST_F(ScanSavingTest, AFailedSaveNamesTheFileAndLeavesNothing) {
    // The blocker file makes "not a folder/ledger.csv" a path under a file. The folder named
    // ledger.xlsx occupies the workbook's path.
    const QString blocker = WriteTestFile(Folder, "not a folder", "x");
    ASSERT_TRUE(QDir(Folder.path()).mkdir("ledger.xlsx"));
    const QString occupied = Folder.filePath("ledger.xlsx");
    struct TCase {
        const char* Name;
        QString Path;
        std::function<void(const QString&)> Save;
    };
    const std::vector<TCase> cases = {
        {"csv under a file", blocker + "/ledger.csv",
         [&](const QString& p) { Window.SaveAsCsv(p); }},
        {"workbook under a file", blocker + "/ledger.xlsx",
         [&](const QString& p) { Window.SaveAsWorkbook(p); }},
        {"workbook onto a folder", occupied, [&](const QString& p) { Window.SaveAsWorkbook(p); }},
    };
    // Listed after the blocker and the occupied folder exist, so each case must leave exactly
    // this.
    const QStringList before = Entries(Folder.path());
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A save that returns counts as a failure. The thrown message must quote the full path. An
        // exception of another type escapes and fails the test.
        try {
            test.Save(test.Path);
            ADD_FAILURE() << "saved";
        } catch (const Exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("\"" + test.Path + "\""))
                << error.what();
        }
        // Checked after every case, so a partial or temporary file from any save is caught.
        EXPECT_EQ(Entries(Folder.path()), before) << "a partial file was left";
        EXPECT_TRUE(Entries(occupied).isEmpty());
    }
}

} // namespace
