// trelvanic-cli batch as an office system runs it: tables saved by Excel and
// WPS (GBK CSV, UTF-8 CSV on standard input, .xlsx), a report of every row,
// exit codes, and every document's symbol reading back to the record that
// "trelvanic-cli record" makes of the row's fields.
#include "cli_runner.h"
#include "document_symbol.h"
#include "gbk_codec.h"
#include "picture_decoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using trelvanic::test::RecordInDocument;

using trelvanic::test::ReadWholeFile;
using trelvanic::test::RunCli;

// The bytes go out in binary mode, so CR LF and GBK bytes reach the file unchanged. The stream is
// a temporary, so it is flushed and closed at the end of the statement, before the caller starts
// the tool. A file that cannot be opened is skipped without any report.
void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}


// Excel on Chinese Windows: GBK, CR LF rows, a quoted title with a line break
// (LF inside the quotes) and a comma, a row with a character GBK lacks.
const std::string TableUtf8 =
    "条码编号*：,发文单位*：,文件标题*：,紧急程度：,成文日期*：,条码制作日期*：\r\n"
    "JN-1,江南省档案局,\"关于年度归档\n工作的通知，请查收\",特急,20261201,20261212\r\n"
    "JN-2,北河市政府,关于印发规范的通知,,20261202,20261212\r\n";

// The expected record is not a fixed string. It is what the record command makes of the same field
// values, so the test checks that batch and record agree. The title's LF, kept inside a quoted CSV
// cell, has to survive into the record unchanged.
TEST(CliBatchTest, AGbkTableFromExcelBecomesDocumentsThatReadBackToTheirRecords) {
    QTemporaryDir dir;
    const QString table = dir.filePath("documents.csv");
    // The table is written as GBK bytes and no --encoding is given, so the tool must work out the
    // encoding on its own.
    WriteFile(table, Utf8ToGbk(TableUtf8, ""));
    const QString out = dir.filePath("out");
    // --format takes a comma-separated list, and each row yields one file per format, named by its
    // barcode number.
    const auto result = RunCli({"batch", table.toStdString(), "--output-dir", out.toStdString(),
                                "--format", "docx,png"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // The summary counts data rows only: three lines, less the header, give 2 rows.
    EXPECT_NE(result.Err.find("as GBK: 2 rows"), std::string::npos) << result.Err;
    // The listing is sorted by name and compared whole. No stray temporary file may remain, and
    // with no --report the report lands in the output folder as report.csv.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"JN-1.docx", "JN-1.png", "JN-2.docx", "JN-2.png", "report.csv"}));

    // JN-2's empty urgency cell is passed as an explicit empty --urgency, so both sides see the
    // same empty field.
    const auto record1 = RunCli({"record", "--barcode-number", "JN-1", "--issuing-unit",
                                 "江南省档案局", "--document-title",
                                 "关于年度归档\n工作的通知，请查收", "--urgency", "特急",
                                 "--document-date", "20261201", "--barcode-date", "20261212"});
    const auto record2 = RunCli({"record", "--barcode-number", "JN-2", "--issuing-unit",
                                 "北河市政府", "--document-title", "关于印发规范的通知",
                                 "--urgency", "", "--document-date", "20261202",
                                 "--barcode-date", "20261212"});
    EXPECT_EQ(RecordInDocument(out + "/JN-1.docx"), record1.Out);
    EXPECT_EQ(RecordInDocument(out + "/JN-2.docx"), record2.Out);
    // The picture is decoded on its own, not through the document, so the PNG's symbol is checked
    // against the same record bytes.
    const auto png = trelvanic::test::DecodePDF417Picture(QImage(out + "/JN-2.png"));
    EXPECT_EQ(std::string(png.Bytes.begin(), png.Bytes.end()), record2.Out);
    // The report starts with a UTF-8 BOM and ends its lines with CR LF. Rows are numbered with the
    // header as row 1, so JN-1 is row 2. Files are joined by "; ", and a written row has an empty
    // message.
    EXPECT_EQ(ReadWholeFile((out + "/report.csv").toStdString()),
              "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n"
              "2,JN-1,written,JN-1.docx; JN-1.png,\r\n"
              "3,JN-2,written,JN-2.docx; JN-2.png,\r\n");
}

// Bad rows among good ones: the batch goes on, says which rows it left out
// and why, and ends with 5.
TEST(CliBatchTest, BadRowsAreReportedAndTheRestIsWritten) {
    QTemporaryDir dir;
    // The header uses the option spellings rather than the Chinese labels. The rows are built to
    // fail in different ways: B holds a character GBK lacks, C has one cell too many, and the last
    // row repeats the barcode number A.
    const std::string table = "\xEF\xBB\xBF"
                              "barcode-number,issuing-unit\n"
                              "A,市档案局\n"
                              "B,市档案局😀\n"
                              "C,局,多余\n"
                              "A,重复\n";
    // The space in the report's name checks that paths are passed through without splitting.
    const QString report = dir.filePath("report of today.csv");
    // "-" reads the table from standard input, which RunCli fills from its second argument.
    const auto result = RunCli({"batch", "-", "--output-dir", dir.filePath("out").toStdString(),
                                "--report", report.toStdString(), "--format", "svg"},
                               table);
    // 5 is the exit code for a batch where some rows were written and some were not.
    EXPECT_EQ(result.ExitCode, 5) << result.Err;
    // All four data rows are counted, including the two that fail later.
    EXPECT_NE(result.Err.find("as UTF-8 with BOM: 4 rows"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("2 rows were not written"), std::string::npos) << result.Err;
    const std::string csv = ReadWholeFile(report.toStdString());
    EXPECT_NE(csv.find("2,A,written,A.svg,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("3,B,failed,,"), std::string::npos) << csv;
    // The report is UTF-8, so it can quote the character that GBK could not hold.
    EXPECT_NE(csv.find("😀"), std::string::npos) << csv;
    // The message contains commas, so CSV quoting wraps it.
    EXPECT_NE(csv.find("4,C,failed,,\"The row has 3 cells, more than the header's 2.\"\r\n"),
              std::string::npos)
        << csv;
    // A repeated barcode number does not replace the earlier file: it gets " (2)" added to the
    // file name.
    EXPECT_NE(csv.find("5,A,written,A (2).svg,\r\n"), std::string::npos) << csv;
}

// The date is written as a number cell, so the tool must turn the number 20261211 into the date
// text the record needs. With no --format the only file checked is a .docx.
TEST(CliBatchTest, AnXlsxWorkbookIsReadLikeACsv) {
    QTemporaryDir dir;
    const std::string workbook = dir.filePath("documents.xlsx").toStdString();
    lxw_workbook* book = workbook_new(workbook.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "公文");
    worksheet_write_string(sheet, 0, 0, "条码编号", nullptr);
    worksheet_write_string(sheet, 0, 1, "文件标题", nullptr);
    worksheet_write_string(sheet, 0, 2, "成文日期", nullptr);
    worksheet_write_string(sheet, 1, 0, "X-1", nullptr);
    worksheet_write_string(sheet, 1, 1, "关于\n归档", nullptr);
    worksheet_write_number(sheet, 1, 2, 20261211, nullptr);
    // workbook_close is what writes the file, so it must succeed before the tool is run on it.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const QString out = dir.filePath("out");
    const auto result =
        RunCli({"batch", workbook, "--output-dir", out.toStdString(), "--quiet"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const auto record = RunCli({"record", "--barcode-number", "X-1", "--document-title",
                                "关于\n归档", "--document-date", "20261211"});
    // The barcode date is today in both.
    EXPECT_EQ(RecordInDocument(out + "/X-1.docx"), record.Out);
}

// Exit code 1 is for a table or file that cannot be used, and 2 is for a bad command line. In
// every case the output folder must stay absent or empty.
TEST(CliBatchTest, ATableOrCommandLineThatCannotBeUsedWritesNothing) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        int ExitCode;
        std::string Message;
    };
    const Case cases[] = {
        {"unknown column", {"batch", "-"}, "条码编号,备注\n1,x\n", 1, "\"备注\""},
        {"no table", {"batch"}, "", 2, "Give one table"},
        {"missing file", {"batch", dir.filePath("none.csv").toStdString()}, "", 1, "none.csv"},
        {"bad format", {"batch", "-", "--format", "docx,gif"}, "条码编号\n1\n", 2, "\"gif\""},
        {"bad encoding", {"batch", "-", "--encoding", "latin1"}, "条码编号\n1\n", 2, "\"latin1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = c.Args;
        // The same output folder is added to every case, so a single check after each run shows
        // that nothing was written.
        args.insert(args.end(), {"--output-dir", out.toStdString()});
        const auto result = RunCli(args, c.Input);
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
        // The message is matched as a substring, so only the quoted name or phrase has to appear.
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_FALSE(QDir(out).exists() && !QDir(out).isEmpty());
    }
}

// With --ignore-unknown-columns a column naming no field is left out, also
// where it sits between fields, and the rows are what they are without it.
TEST(CliBatchTest, UnknownColumnsAreLeftOutWhenAsked) {
    // The header mixes an unknown column "备注", a column with an empty name between two fields, and
    // "秘密等级" for the secrecy level. "--report -" sends the report to standard output.
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const auto result =
        RunCli({"batch", "-", "--ignore-unknown-columns", "--output-dir",
                out.toStdString(), "--report", "-", "--quiet"},
               "备注,条码编号,,秘密等级\n随便写,K-1,x,秘密\n");
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // The leading "\n" anchors the match to the start of a report line after the header.
    EXPECT_NE(result.Out.find("\n2,K-1,written,K-1.docx,"), std::string::npos) << result.Out;
    // The record holds only the barcode number and the secrecy level, so any trace of the ignored
    // cells "随便写" or "x" would break the match.
    const auto record = RunCli({"record", "--barcode-number", "K-1", "--secrecy-level", "秘密"});
    EXPECT_EQ(RecordInDocument(out + "/K-1.docx"), record.Out);
}

// A report that cannot be written, or would replace a file without
// --overwrite, is found before any row is made.
TEST(CliBatchTest, TheReportIsTriedBeforeAnyRow) {
    // Every case must fail, or succeed, before any row's document is made. A refused report also
    // leaves any earlier file there untouched.
    QTemporaryDir dir;
    const QString table = dir.filePath("t.csv");
    WriteFile(table, "条码编号\nA\n");
    // This folder is the target of the case where the report path names a directory.
    QDir(dir.path()).mkdir("a folder");
    const struct {
        const char* Name;
        std::string Report; // in dir
        std::string Older;  // a file there before, or empty
        bool Overwrite;
        int ExitCode;
        std::string Message;
    } cases[] = {
        {"taken", "report.csv", "older report", false, 1,
         "is already there; give --overwrite to replace it"},
        {"a folder", "a folder", "", false, 1, "is a folder"},
        {"a missing folder", "missing/report.csv", "", false, 1, "No such file or directory"},
        {"taken, replaced", "report.csv", "older report", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own output folder, so a document left by one case cannot satisfy or
        // break another case's check.
        const QString out = dir.filePath(QString("out ") + c.Name);
        const std::string report = dir.filePath(QString::fromStdString(c.Report)).toStdString();
        if (!c.Older.empty()) WriteFile(QString::fromStdString(report), c.Older);
        std::vector<std::string> args = {"batch", table.toStdString(), "--output-dir",
                                         out.toStdString(), "--report", report, "--quiet"};
        if (c.Overwrite) args.push_back("--overwrite");
        const auto result = RunCli(args);
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
        if (c.ExitCode == 0) {
            // With --overwrite the older text is replaced. The check uses ends_with because the
            // header comes first.
            EXPECT_TRUE(ReadWholeFile(report).ends_with("2,A,written,A.docx,\r\n"));
            continue;
        }
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_FALSE(QFile::exists(out + "/A.docx"));
        if (!c.Older.empty()) {
            EXPECT_EQ(ReadWholeFile(report), c.Older);
        }
    }
}

// The office's usual layout: the documents, the table naming them and the
// barcode files in one folder. Row 0001 would write over its own document.
TEST(CliBatchTest, NoRowWritesOverItsOwnDocument) {
    // Both rows name 0001.docx in the "公文" column, and the output folder is the folder that holds
    // that file. Row 0001's output would therefore be its own document and is refused even with
    // --overwrite, while row 0002 is written, so the run ends with 5.
    QTemporaryDir dir;
    // The sample document is found relative to this source file's path.
    const std::string file = __FILE__;
    const std::string document =
        file.substr(0, file.rfind('/') + 1) + "../official/documents/single_organ_notice.docx";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(document), dir.filePath("0001.docx")));
    const std::string before = ReadWholeFile(dir.filePath("0001.docx").toStdString());
    WriteFile(dir.filePath("t.csv"), "条码编号,公文\n0001,0001.docx\n0002,0001.docx\n");
    const auto result = RunCli({"batch", dir.filePath("t.csv").toStdString(), "--output-dir",
                                dir.path().toStdString(), "--overwrite", "--quiet"});
    EXPECT_EQ(result.ExitCode, 5) << result.Err;
    EXPECT_EQ(ReadWholeFile(dir.filePath("0001.docx").toStdString()), before);
    EXPECT_TRUE(QFile::exists(dir.filePath("0002.docx")));
    // The quotes around the file name are doubled because the message sits inside a quoted CSV
    // cell.
    EXPECT_NE(ReadWholeFile(dir.filePath("report.csv").toStdString())
                  .find("\"\"0001.docx\"\" in the output folder is the row's document itself"),
              std::string::npos);

    // Nor does the report, refused before any row.
    const auto report =
        RunCli({"batch", dir.filePath("t.csv").toStdString(), "--output-dir",
                dir.filePath("out").toStdString(), "--report",
                dir.filePath("0001.docx").toStdString(), "--overwrite", "--quiet"});
    EXPECT_EQ(report.ExitCode, 1) << report.Err;
    EXPECT_NE(report.Err.find("is the document of row 2"), std::string::npos) << report.Err;
    EXPECT_EQ(ReadWholeFile(dir.filePath("0001.docx").toStdString()), before);
    EXPECT_FALSE(QDir(dir.filePath("out")).exists());
}

} // namespace
