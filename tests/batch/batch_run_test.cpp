// A table of documents turned into files: good rows written whole and read
// back to their records, bad rows reported with the window's message and
// leaving nothing, names unique and stable, the same files on one thread as
// on several, nothing replaced unless asked.
#include "batch_columns.h"
#include "batch_names.h"
#include "batch_report.h"
#include "batch_run.h"

#include "document_record.h"
#include "document_symbol.h"
#include "exception.h"
#include "field_values.h"
#include "gbk_codec.h"
#include "picture_decoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace {

using trelvanic::test::RecordInDocument;

// 2026-12-12 noon, so that the start values' dates are fixed.
constexpr std::time_t Now = 1797076800;

TTable Table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
    TTable table;
    table.Header = std::move(header);
    size_t number = 1;
    for (auto& cells : rows)
        table.Rows.push_back({++number, std::move(cells)});
    table.Encoding = "UTF-8";
    return table;
}

QString Path(const QTemporaryDir& dir, const std::string& name) {
    return dir.filePath(QString::fromStdString(name));
}

// The record a document's symbol reads back as, from its metafile.

std::string RecordOf(const std::string& number, const std::string& unitUtf8,
                     const std::string& titleGbk = "") {
    TDocumentFields fields;
    fields.BarcodeNumber = number;
    fields.IssuingUnit = Utf8ToGbk(unitUtf8, "");
    fields.DocumentTitle = titleGbk;
    fields.SecrecyLevel = fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = fields.BarcodeDate = "20261212";
    return BuildDocumentRecord(fields);
}

TEST(RunBatchTest, GoodRowsAreWrittenAndReadBackBadRowsLeaveNothing) {
    QTemporaryDir dir;
    const TTable table = Table({"条码编号*：", "发文单位", "文件标题"},
                               {
                                   {"A-1", "市档案局", "关于\n归档"},
                                   {"A-2", "市档案局😀"},                 // outside GBK
                                   {"A-3", "局", "", "extra"},            // more cells than the header
                                   {"A-4", std::string(3000, 'x')},      // too big for one symbol
                                   {"A-1", "重复的编号"},                 // a repeated number
                                   {"", "没有编号"},                      // no number
                                   {"a/b:c", "不安全的字符"},
                               });
    TBatchOptions options;
    options.OutputFolder = dir.path().toStdString();
    options.Formats = {TBatchFormat::Docx, TBatchFormat::Png};
    options.Now = Now;
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    ASSERT_EQ(results.size(), 7u);

    struct Expected {
        size_t Row;
        TBatchStatus Status;
        std::string Stem;    // when written
        std::string Message; // when not
    };
    const Expected expected[] = {
        {2, TBatchStatus::Written, "A-1", ""},
        {3, TBatchStatus::Failed, "", ""}, // the GBK message, checked below
        {4, TBatchStatus::Failed, "", "The row has 4 cells, more than the header's 3."},
        {5, TBatchStatus::Failed, "", "The text is too big"},
        {6, TBatchStatus::Written, "A-1 (2)", ""},
        {7, TBatchStatus::Written, "row-7", ""},
        {8, TBatchStatus::Written, "a_b_c", ""},
    };
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(expected[i].Row));
        const TBatchRowResult& result = results[i];
        EXPECT_EQ(result.Row, expected[i].Row);
        EXPECT_EQ(result.Status, expected[i].Status) << result.Message;
        if (result.Status == TBatchStatus::Written) {
            EXPECT_EQ(result.Files, (std::vector<std::string>{expected[i].Stem + ".docx",
                                                              expected[i].Stem + ".png"}));
            EXPECT_TRUE(result.Message.empty());
        } else {
            EXPECT_TRUE(result.Files.empty());
        }
    }
    // The window's own messages.
    EXPECT_NE(results[1].Message.find("发文单位"), std::string::npos) << results[1].Message;
    EXPECT_NE(results[1].Message.find("😀"), std::string::npos) << results[1].Message;
    EXPECT_EQ(results[2].Message, expected[2].Message);
    EXPECT_EQ(results[3].Message, expected[3].Message);

    // Only the written rows' files, and nothing half written.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{"A-1 (2).docx", "A-1 (2).png", "A-1.docx", "A-1.png",
                                  "a_b_c.docx", "a_b_c.png", "row-7.docx", "row-7.png"}));
    EXPECT_EQ(RecordInDocument(Path(dir, "A-1.docx")),
              RecordOf("A-1", "市档案局", Utf8ToGbk("关于\r\n归档", "")));
    EXPECT_EQ(RecordInDocument(Path(dir, "A-1 (2).docx")), RecordOf("A-1", "重复的编号"));
    EXPECT_EQ(RecordInDocument(Path(dir, "row-7.docx")), RecordOf("", "没有编号"));
    const trelvanic::test::DecodedSymbol png =
        trelvanic::test::DecodePDF417Picture(QImage(Path(dir, "A-1.png")));
    ASSERT_TRUE(png.Ok);
    EXPECT_EQ(std::string(png.Bytes.begin(), png.Bytes.end()),
              RecordOf("A-1", "市档案局", Utf8ToGbk("关于\r\n归档", "")));
}

TEST(RunBatchTest, TheFilesDoNotDependOnTheThreadsAndNothingIsReplacedUnlessAsked) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({"N-" + std::to_string(i % 13), "发文单位" + std::to_string(i)});
    const TTable table = Table({"barcode-number", "IssuingUnit"}, rows);
    const auto run = [&](const QTemporaryDir& dir, unsigned threads, bool overwrite) {
        TBatchOptions options;
        options.OutputFolder = dir.path().toStdString();
        options.Formats = {TBatchFormat::Svg, TBatchFormat::Pbm};
        options.Threads = threads;
        options.Overwrite = overwrite;
        options.Now = Now;
        return RunBatch(table, options);
    };
    QTemporaryDir one, two;
    const auto first = run(one, 1, false);
    const auto second = run(two, 2, false);
    const QStringList names = QDir(one.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 80);
    EXPECT_EQ(names, QDir(two.path()).entryList(QDir::Files, QDir::Name));
    for (const QString& name : names) {
        QFile a(one.filePath(name)), b(two.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].Files, second[i].Files) << i;

    // Again into the same folder: every row refused, nothing touched; a row
    // whose second file is taken leaves its first one behind neither.
    QFile::remove(one.filePath("N-0.svg"));
    const auto again = run(one, 2, false);
    for (const TBatchRowResult& result : again) {
        EXPECT_EQ(result.Status, TBatchStatus::Failed);
        EXPECT_NE(result.Message.find("was not replaced"), std::string::npos) << result.Message;
    }
    EXPECT_FALSE(QFile::exists(one.filePath("N-0.svg")));
    const auto replaced = run(one, 2, true);
    for (const TBatchRowResult& result : replaced)
        EXPECT_EQ(result.Status, TBatchStatus::Written) << result.Message;
}

TEST(RunBatchTest, CancellingLeavesTheRowsNotBegunUnwritten) {
    std::vector<std::vector<std::string>> rows(10, std::vector<std::string>{"C"});
    const TTable table = Table({"条码编号"}, rows);
    QTemporaryDir dir;
    TBatchOptions options;
    options.OutputFolder = dir.path().toStdString();
    options.Formats = {TBatchFormat::Pbm};
    options.Threads = 1;
    std::atomic<bool> cancel{false};
    const auto results = RunBatch(
        table, options, [&](size_t done, size_t) { if (done == 3) cancel = true; }, &cancel);
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].Status, i < 3 ? TBatchStatus::Written : TBatchStatus::Cancelled) << i;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(RunBatchTest, AnOutputFolderThatCannotBeMadeStopsBeforeAnyRow) {
    const TTable table = Table({"条码编号"}, {{"1"}});
    TBatchOptions options;
    options.OutputFolder = "/proc/trelvanic-batch";
    try {
        RunBatch(table, options);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("/proc/trelvanic-batch"), std::string::npos)
            << error.what();
    }
}

// A row naming its official document takes the fields the document states
// for the cells it leaves empty; a cell it fills wins; a document that cannot
// be read fails that row alone.
TEST(RunBatchTest, TheDocumentsColumnFillsTheEmptyCellsFromEachRowsDocument) {
    QTemporaryDir out;
    const std::string documents = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) +
                                  "/../official/documents";
    TBatchOptions options;
    options.OutputFolder = out.path().toStdString();
    options.Now = Now;
    options.DocumentFolder = documents;
    const TTable table = Table({"条码编号", "公文", "发文单位"},
                               {{"B-1", "single_organ_notice.docx", ""},
                                {"B-2", "single_organ_notice.docx", "国务院"},
                                {"B-3", "bad/broken_zip.docx", ""},
                                {"B-4", "", ""}});
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    ASSERT_EQ(results.size(), 4u);

    TDocumentFields stated = StartDocumentFields(Now);
    stated.BarcodeNumber = "B-1";
    stated.IssuingUnit = Utf8ToGbk("国务院办公厅", "");
    stated.DocumentType = Utf8ToGbk("通知", "");
    stated.DocumentNumber = Utf8ToGbk("国办发〔2026〕12号", "");
    stated.MainRecipient = Utf8ToGbk("各省、自治区、直辖市人民政府，国务院各部委、各直属机构", "");
    stated.DocumentTitle = Utf8ToGbk("国务院办公厅关于加强公文条码管理\r\n工作的通知", "");
    stated.DocumentDate = "20261211";
    stated.ReleaseLevel = Utf8ToGbk("公开发布", "");
    ASSERT_EQ(results[0].Status, TBatchStatus::Written) << results[0].Message;
    EXPECT_EQ(RecordInDocument(Path(out, "B-1.docx")), BuildDocumentRecord(stated));

    stated.BarcodeNumber = "B-2";
    stated.IssuingUnit = Utf8ToGbk("国务院", "");
    ASSERT_EQ(results[1].Status, TBatchStatus::Written) << results[1].Message;
    EXPECT_EQ(RecordInDocument(Path(out, "B-2.docx")), BuildDocumentRecord(stated));

    EXPECT_EQ(results[2].Status, TBatchStatus::Failed);
    EXPECT_NE(results[2].Message.find("broken_zip.docx"), std::string::npos) << results[2].Message;
    EXPECT_FALSE(QFile::exists(Path(out, "B-3.docx")));
    // No document: its empty cell is an empty value, as without the column.
    ASSERT_EQ(results[3].Status, TBatchStatus::Written) << results[3].Message;
    EXPECT_EQ(RecordInDocument(Path(out, "B-4.docx")), RecordOf("B-4", ""));
}

TEST(FieldColumnsTest, ColumnsAreNamedByLabelOptionOrFieldName) {
    EXPECT_EQ(FieldColumns({"条码编号*：", " 发文单位： ", "document-title", "CustomField", "秘密等级:"}),
              (std::vector<size_t>{0, 1, 5, 13, 6}));
    EXPECT_EQ(FieldColumns({"公文", "条码编号"}), (std::vector<size_t>{DocumentColumn, 0}));
    const struct {
        std::vector<std::string> Header;
        std::string Message;
    } bad[] = {
        {{"条码编号", "备注", ""}, "The table's header names no field in \"备注\", \"\"."},
        {{"条码编号", "barcode-number"}, "The table names the field \"条码编号\" twice."},
        {{"公文", "fields-from"}, "The table names the documents' column twice."},
    };
    for (const auto& c : bad) {
        try {
            FieldColumns(c.Header);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const Exception& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.Message)) << error.what();
        }
    }
}

TEST(BatchFileStemsTest, NamesAreUniqueRegardlessOfCase) {
    EXPECT_EQ(BatchFileStems({{2, "A"}, {3, "a"}, {4, "A"}, {5, ""}, {6, "A (2)"}, {7, "../x"}}),
              (std::vector<std::string>{"A", "a (2)", "A (3)", "row-5", "A (2) (2)", "_x"}));
}

TEST(BatchReportTest, TheReportIsASpreadsheetsCsv) {
    std::vector<TBatchRowResult> results(2);
    results[0] = {2, "A,1", TBatchStatus::Written, {"A,1.docx", "A,1.png"}, ""};
    results[1] = {3, "=HYPERLINK(1)", TBatchStatus::Failed, {}, "The text is too big"};
    EXPECT_EQ(BatchReportCsv(results),
              "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n"
              "2,\"A,1\",written,\"A,1.docx; A,1.png\",\r\n"
              "3,'=HYPERLINK(1),failed,,The text is too big\r\n");
}

// A barcode number as a careless table has it: a leading tab before a
// formula, and a control byte, neither reaching the spreadsheet raw.
TEST(BatchReportTest, ControlCharactersAndALeadingTabAreShownNotRun) {
    std::vector<TBatchRowResult> results(1);
    results[0] = {2, "\t=1+1\x01", TBatchStatus::Failed, {}, "bad"};
    EXPECT_EQ(BatchReportCsv(results),
              "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n"
              "2,\\x09=1+1\\x01,failed,,bad\r\n");
}

} // namespace
