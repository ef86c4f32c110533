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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using trelvanic::test::RecordInDocument;

// 2026-12-12 noon, so that the start values' dates are fixed.
constexpr std::time_t Now = 1797076800;

// Builds a table from a header and rows of cells. The rows are numbered from 2, since number
// starts at 1 and is incremented first. These numbers are what the results report and what the
// "row-N" names are made from.
TTable Table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
    TTable table;
    table.Header = std::move(header);
    size_t number = 1;
    for (auto& cells : rows)
        table.Rows.push_back({++number, std::move(cells)});
    // Marks the cells as UTF-8, the encoding every literal in these tests is written in.
    table.Encoding = "UTF-8";
    return table;
}

// Gives a file in the temporary folder as a QString, the form RecordInDocument and QImage take.
QString Path(const QTemporaryDir& dir, const std::string& name) {
    return dir.filePath(QString::fromStdString(name));
}

namespace fs = std::filesystem;

// A clerk's document that states its fields by the layout.
const fs::path OfficialDocument =
    fs::path(__FILE__).parent_path() / "../official/documents/single_organ_notice.docx";

// Reads a whole file as bytes. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // Replaces the file's contents. The stream is a temporary, so it is flushed and closed before
    // the call returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The record a document's symbol reads back as, from its metafile.

std::string RecordOf(const std::string& number, const std::string& unitUtf8,
                     const std::string& titleGbk = "") {
    // Sets only these fields on a default TDocumentFields. The two list fields are "无" and both
    // dates are fixed. titleGbk is already in code page 936, whereas unitUtf8 is converted here.
    TDocumentFields fields;
    fields.BarcodeNumber = number;
    // The empty field name would appear only in a conversion error, and these literals convert.
    fields.IssuingUnit = Utf8ToGbk(unitUtf8, "");
    fields.DocumentTitle = titleGbk;
    fields.SecrecyLevel = fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = fields.BarcodeDate = "20261212";
    return BuildDocumentRecord(fields);
}

// Each row tests one outcome: a good row, a GBK failure, too many cells, text too big for one
// symbol, a repeated number, no number, and characters unsafe in a file name.
TEST(RunBatchTest, GoodRowsAreWrittenAndReadBackBadRowsLeaveNothing) {
    QTemporaryDir dir;
    // The first header keeps its asterisk and full-width colon, as the window's label shows it,
    // and must still name the barcode number column.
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
    // A fixed Now fixes the dates in the records, so the records can be compared with RecordOf.
    options.Now = Now;
    // RunBatch returns one result per row, in the table's order, failed rows included.
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    ASSERT_EQ(results.size(), 7u);

    struct Expected {
        size_t Row;
        TBatchStatus Status;
        std::string Stem;    // when written
        std::string Message; // when not
    };
    // Rows 6 to 8 test naming. The repeat of A-1 gets " (2)". The row without a number is named by
    // its row number. "a/b:c" has its unsafe characters replaced by underscores.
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
        // A written row lists its files in the order of options.Formats and carries no message. A
        // failed row lists none.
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
    // Hidden files are listed too, so a temporary file left by an unfinished write would show up
    // here.
    EXPECT_EQ(files, (QStringList{"A-1 (2).docx", "A-1 (2).png", "A-1.docx", "A-1.png",
                                  "a_b_c.docx", "a_b_c.png", "row-7.docx", "row-7.png"}));
    // The newline typed in the title cell comes back as CR LF in the record.
    EXPECT_EQ(RecordInDocument(Path(dir, "A-1.docx")),
              RecordOf("A-1", "市档案局", Utf8ToGbk("关于\r\n归档", "")));
    EXPECT_EQ(RecordInDocument(Path(dir, "A-1 (2).docx")), RecordOf("A-1", "重复的编号"));
    // The row without a number is written with an empty barcode number. Only its file name uses
    // the row number.
    EXPECT_EQ(RecordInDocument(Path(dir, "row-7.docx")), RecordOf("", "没有编号"));
    // The PNG must decode as a PDF417 symbol carrying the same bytes as the DOCX's record.
    const trelvanic::test::DecodedSymbol png =
        trelvanic::test::DecodePDF417Picture(QImage(Path(dir, "A-1.png")));
    ASSERT_TRUE(png.Ok);
    EXPECT_EQ(std::string(png.Bytes.begin(), png.Bytes.end()),
              RecordOf("A-1", "市档案局", Utf8ToGbk("关于\r\n归档", "")));
}

// A caret is written as typed, as the window does, and the report says
// what a receiving office would lose.
TEST(RunBatchTest, AWrittenRowWarnsOfACaret) {
    QTemporaryDir dir;
    const TTable table = Table({"条码编号*：", "发文单位"}, {{"W-1", "局^处"}, {"W-2", "局"}});
    TBatchOptions options;
    options.OutputFolder = dir.path().toStdString();
    options.Now = Now;
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Status, TBatchStatus::Written);
    // A written row can still carry a message, here a warning that names the field holding the
    // caret.
    EXPECT_NE(results[0].Message.find("发文单位"), std::string::npos) << results[0].Message;
    // The caret reaches the record unchanged.
    EXPECT_EQ(RecordInDocument(Path(dir, "W-1.docx")), RecordOf("W-1", "局^处"));
    // W-2 has no caret, so its message stays empty.
    EXPECT_EQ(results[1].Message, "");
}

// Forty rows over thirteen numbers make each number repeat, so copy naming is checked on one
// thread and on two.
TEST(RunBatchTest, TheFilesDoNotDependOnTheThreadsAndNothingIsReplacedUnlessAsked) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({"N-" + std::to_string(i % 13), "发文单位" + std::to_string(i)});
    const TTable table = Table({"barcode-number", "IssuingUnit"}, rows);
    // Runs the same table into a given folder with a chosen thread count and overwrite flag,
    // writing SVG and PBM.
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
    // Forty rows with two formats each give 80 files, none lost to a name clash.
    ASSERT_EQ(names.size(), 80);
    // Identical names and byte-identical contents on one and two threads show that neither the
    // naming nor the files depend on which thread takes a row.
    EXPECT_EQ(names, QDir(two.path()).entryList(QDir::Files, QDir::Name));
    for (const QString& name : names) {
        QFile a(one.filePath(name)), b(two.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }
    // Each row must also report the same file names in both runs.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].Files, second[i].Files) << i;

    // Again into the same folder: every row refused, nothing touched; a row
    // whose second file is taken leaves its first one behind neither.
    QFile::remove(one.filePath("N-0.svg"));
    // Without Overwrite, every row's files already exist except N-0.svg, so every row is refused.
    const auto again = run(one, 2, false);
    for (const TBatchRowResult& result : again) {
        EXPECT_EQ(result.Status, TBatchStatus::Failed);
        EXPECT_NE(result.Message.find("was not replaced"), std::string::npos) << result.Message;
    }
    // The N-0 row's SVG was free, but its PBM was taken, and the row must not write the SVG before
    // refusing.
    EXPECT_FALSE(QFile::exists(one.filePath("N-0.svg")));
    // With Overwrite, existing files may be replaced, so every row is written.
    const auto replaced = run(one, 2, true);
    for (const TBatchRowResult& result : replaced)
        EXPECT_EQ(result.Status, TBatchStatus::Written) << result.Message;
}

TEST(RunBatchTest, CancellingLeavesTheRowsNotBegunUnwritten) {
    // Ten rows of the one number "C" are named C, C (2), C (3) and so on, so each written row
    // needs its own copy number.
    std::vector<std::vector<std::string>> rows(10, std::vector<std::string>{"C"});
    const TTable table = Table({"条码编号"}, rows);
    QTemporaryDir dir;
    TBatchOptions options;
    options.OutputFolder = dir.path().toStdString();
    options.Formats = {TBatchFormat::Pbm};
    options.Threads = 1;
    std::atomic<bool> cancel{false};
    // The progress callback sets the flag once three rows are done. With one thread, no later row
    // has begun by then.
    const auto results = RunBatch(
        table, options, [&](size_t done, size_t) { if (done == 3) cancel = true; }, &cancel);
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].Status, i < 3 ? TBatchStatus::Written : TBatchStatus::Cancelled) << i;
    // Exactly three PBM files show that the cancelled rows wrote nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(RunBatchTest, AnOutputFolderThatCannotBeMadeStopsBeforeAnyRow) {
    const TTable table = Table({"条码编号"}, {{"1"}});
    TBatchOptions options;
    // A folder under /proc cannot be created, so RunBatch throws once instead of failing each row.
    options.OutputFolder = "/proc/trelvanic-batch";
    try {
        RunBatch(table, options);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        // The message names the folder that could not be made.
        EXPECT_NE(std::string(error.what()).find("/proc/trelvanic-batch"), std::string::npos)
            << error.what();
    }
}

// A row naming its official document takes the fields the document states
// for the cells it leaves empty; a cell it fills wins; a document that cannot
// be read fails that row alone.
TEST(RunBatchTest, TheDocumentsColumnFillsTheEmptyCellsFromEachRowsDocument) {
    QTemporaryDir out;
    // The official documents folder next to the tests, found from this source file's path.
    const std::string documents = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) +
                                  "/../official/documents";
    TBatchOptions options;
    options.OutputFolder = out.path().toStdString();
    options.Now = Now;
    // DocumentFolder is where the names in the documents' column are looked up.
    options.DocumentFolder = documents;
    const TTable table = Table({"条码编号", "公文", "发文单位"},
                               {{"B-1", "single_organ_notice.docx", ""},
                                {"B-2", "single_organ_notice.docx", "国务院"},
                                {"B-3", "bad/broken_zip.docx", ""},
                                {"B-4", "", ""}});
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    ASSERT_EQ(results.size(), 4u);

    // The expected record starts from the start values at Now and takes every field the document
    // states. The title keeps the document's line break as CR LF.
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

    // B-2 fills in the issuing unit itself, so apart from the number only that field differs from
    // B-1's record.
    stated.BarcodeNumber = "B-2";
    stated.IssuingUnit = Utf8ToGbk("国务院", "");
    ASSERT_EQ(results[1].Status, TBatchStatus::Written) << results[1].Message;
    EXPECT_EQ(RecordInDocument(Path(out, "B-2.docx")), BuildDocumentRecord(stated));

    // A document that cannot be read fails only its own row and leaves no file for it.
    EXPECT_EQ(results[2].Status, TBatchStatus::Failed);
    EXPECT_NE(results[2].Message.find("broken_zip.docx"), std::string::npos) << results[2].Message;
    EXPECT_FALSE(QFile::exists(Path(out, "B-3.docx")));
    // No document: its empty cell is an empty value, as without the column.
    ASSERT_EQ(results[3].Status, TBatchStatus::Written) << results[3].Message;
    EXPECT_EQ(RecordInDocument(Path(out, "B-4.docx")), RecordOf("B-4", ""));
}

// The documents' column names files in the table's folder and nowhere else:
// a table from outside must not make the batch read what the user can read.
TEST(RunBatchTest, TheDocumentsColumnStaysInsideTheTablesFolder) {
    // Builds a table folder with a subfolder, a folder next to it, and symbolic links pointing
    // inside and outside, so that each way a cell could name a file is tried.
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path folder = root / "table";
    fs::create_directories(folder / "sub");
    fs::create_directories(root / "outside");
    fs::copy_file(OfficialDocument, folder / "inside.docx");
    fs::copy_file(OfficialDocument, folder / "sub" / "inside.docx");
    fs::copy_file(OfficialDocument, root / "outside" / "secret.docx");
    // A symbolic link's target is relative to the link's folder. link-in.docx stays inside, while
    // link-out.docx climbs to the outside folder.
    fs::create_symlink("inside.docx", folder / "link-in.docx");
    fs::create_symlink("../outside/secret.docx", folder / "link-out.docx");
    // A link to a whole folder, so a path through it leaves the table's folder even though no ".."
    // appears.
    fs::create_symlink(root / "outside", folder / "outside-folder");
    // "sub/../inside.docx" is refused for its ".." although it ends inside the folder. An absolute
    // path is refused with a reason of its own.
    const struct {
        std::string Cell;
        std::string Message; // empty: read
    } cases[] = {
        {"inside.docx", ""},
        {"./sub/inside.docx", ""},
        {"link-in.docx", ""},
        {(root / "outside" / "secret.docx").string(), "give its path from the table's folder"},
        {"../outside/secret.docx", "\"..\" leads out of it"},
        {"sub/../inside.docx", "\"..\" leads out of it"},
        {"link-out.docx", "a symbolic link leads out of it"},
        {"outside-folder/secret.docx", "a symbolic link leads out of it"},
    };
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows.push_back({"D-" + std::to_string(i), cases[i].Cell});
    TBatchOptions options;
    options.OutputFolder = (root / "out").string();
    options.DocumentFolder = folder;
    options.Formats = {TBatchFormat::Pbm};
    // PBM alone keeps the output small. Only each row's status and message matter here.
    const std::vector<TBatchRowResult> results = RunBatch(Table({"条码编号", "公文"}, rows), options);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Cell);
        if (cases[i].Message.empty()) {
            EXPECT_EQ(results[i].Status, TBatchStatus::Written) << results[i].Message;
            continue;
        }
        EXPECT_EQ(results[i].Status, TBatchStatus::Failed);
        // Each refusal must say the file is not in the table's folder, give the reason, and quote
        // the cell as typed.
        EXPECT_NE(results[i].Message.find("is not in the table's folder: " + cases[i].Message),
                  std::string::npos)
            << results[i].Message;
        EXPECT_NE(results[i].Message.find(cases[i].Cell), std::string::npos) << results[i].Message;
    }
}

// A document named by many rows is read at the first of them: spoiled after
// that row, the others (one through a hard link) still get what it stated.
TEST(RunBatchTest, EachDocumentIsReadOnce) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    fs::copy_file(OfficialDocument, folder / "notice.docx");
    // Through the hard link, R-3's document is the file R-1 read. After the spoiling it reads as
    // "spoilt" under both names, so R-3 is written only if the first read is reused.
    fs::create_hard_link(folder / "notice.docx", folder / "same notice.docx");
    TBatchOptions options;
    options.OutputFolder = folder / "out";
    options.DocumentFolder = folder;
    // With one thread, rows are made in turn, so the spoiling falls between the first row and the
    // rest.
    options.Threads = 1;
    options.Now = Now;
    const TTable table = Table({"条码编号", "公文"}, {{"R-1", "notice.docx"},
                                                       {"R-2", "notice.docx"},
                                                       {"R-3", "same notice.docx"}});
    // The progress callback overwrites the document once the first row is done.
    const std::vector<TBatchRowResult> results = RunBatch(table, options, [&](size_t done, size_t) {
        if (done == 1) WriteBytes(folder / "notice.docx", "spoilt");
    });
    for (const TBatchRowResult& result : results) {
        SCOPED_TRACE(result.Row);
        ASSERT_EQ(result.Status, TBatchStatus::Written) << result.Message;
        const std::string record = RecordInDocument(
            QString::fromStdString((options.OutputFolder / result.Files[0]).string()));
        // Each record must still hold the issuing unit that the intact document states.
        EXPECT_NE(record.find(Utf8ToGbk("国务院办公厅", "")), std::string::npos);
    }
}

// With --overwrite, a row whose file would be its own document (by name, a
// symbolic or a hard link) or the table is refused, and they stay as they
// were; the other rows are written.
TEST(RunBatchTest, NoRowReplacesItsDocumentOrTheTable) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    // 0001.docx is the real document. Below, 0003.docx is a symbolic link to it, 0004.docx is a
    // hard link to it, and T.svg is given as the table. Rows 0001, 0003, 0004 and T would
    // therefore each write over one of them.
    fs::copy_file(OfficialDocument, folder / "0001.docx");
    fs::create_symlink("0001.docx", folder / "0003.docx");
    fs::create_hard_link(folder / "0001.docx", folder / "0004.docx");
    WriteBytes(folder / "T.svg", "the table");
    const std::string document = Bytes(folder / "0001.docx");
    TBatchOptions options;
    options.OutputFolder = folder;
    options.DocumentFolder = folder;
    // Table names the table's own file, so no row may write to it, even with Overwrite.
    options.Table = folder / "T.svg";
    options.Overwrite = true;
    options.Formats = {TBatchFormat::Docx, TBatchFormat::Svg};
    // Row 0002 uses the same document but writes to free names, so it is written.
    const TTable table = Table({"条码编号", "公文"}, {{"0001", "0001.docx"},
                                                       {"T", ""},
                                                       {"0003", "0001.docx"},
                                                       {"0004", "0001.docx"},
                                                       {"0002", "0001.docx"}});
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    const std::string refused[] = {"\"0001.docx\" in the output folder is the row's document itself",
                                   "\"T.svg\" in the output folder is the table itself",
                                   "\"0003.docx\" in the output folder is the row's document itself",
                                   "\"0004.docx\" in the output folder is the row's document itself"};
    // Each refusal names the output file and says whether it is the row's document or the table.
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(results[i].Status, TBatchStatus::Failed) << i;
        EXPECT_TRUE(results[i].Message.starts_with(refused[i])) << results[i].Message;
    }
    EXPECT_EQ(results[4].Status, TBatchStatus::Written) << results[4].Message;
    // The document keeps its bytes under every name, the symbolic link stays a link, and the table
    // keeps its contents.
    EXPECT_EQ(Bytes(folder / "0001.docx"), document);
    EXPECT_TRUE(fs::is_symlink(folder / "0003.docx"));
    EXPECT_EQ(Bytes(folder / "0004.docx"), document);
    EXPECT_EQ(Bytes(folder / "T.svg"), "the table");
    // Row T wrote no DOCX either, even though only its SVG clashed.
    EXPECT_FALSE(fs::exists(folder / "T.docx"));
}

// A row that cannot put one of its files in place leaves the clerk's older
// files as they were, and no temporary file behind.
TEST(RunBatchTest, AFailedRowLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    WriteBytes(folder / "A.docx", "the clerk's older A");
    // A folder named A.png blocks row A's second file, even with Overwrite.
    fs::create_directory(folder / "A.png");
    WriteBytes(folder / "B.docx", "the clerk's older B");
    TBatchOptions options;
    options.OutputFolder = folder;
    options.Overwrite = true;
    options.Formats = {TBatchFormat::Docx, TBatchFormat::Png};
    // Row A fails on its PNG and must leave the older A.docx in place. Row B replaces the older
    // B.docx.
    const std::vector<TBatchRowResult> results = RunBatch(Table({"条码编号"}, {{"A"}, {"B"}}), options);
    EXPECT_EQ(results[0].Status, TBatchStatus::Failed);
    EXPECT_NE(results[0].Message.find("it is a folder"), std::string::npos) << results[0].Message;
    EXPECT_EQ(Bytes(folder / "A.docx"), "the clerk's older A");
    EXPECT_EQ(results[1].Status, TBatchStatus::Written) << results[1].Message;
    EXPECT_NE(Bytes(folder / "B.docx"), "the clerk's older B");
    // Hidden entries and folders are listed too, so any leftover temporary file would break the
    // comparison.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                         QDir::Name),
              (QStringList{"A.docx", "A.png", "B.docx", "B.png"}));
}

// Rows done on several threads reach the caller in the table's order, each
// once, with its result.
TEST(RunBatchTest, RowsAreHandedOverInTheTablesOrder) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({i % 7 == 0 ? "" : "O-" + std::to_string(i), i % 5 == 0 ? "😀" : "局"});
    QTemporaryDir dir;
    TBatchOptions options;
    options.OutputFolder = dir.path().toStdString();
    options.Formats = {TBatchFormat::Pbm};
    options.Threads = 2;
    std::vector<TBatchRowResult> handed;
    // The last argument receives each result as it is handed over. No progress callback and no
    // cancel flag are given.
    const auto results = RunBatch(Table({"条码编号", "发文单位"}, rows), options, {}, nullptr,
                                  [&](const TBatchRowResult& result) { handed.push_back(result); });
    // The handed results match the returned ones position by position, so each row arrives once
    // and in order.
    ASSERT_EQ(handed.size(), results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(handed[i].Row, results[i].Row);
        EXPECT_EQ(handed[i].Status, results[i].Status);
        EXPECT_EQ(handed[i].Files, results[i].Files);
    }
}

TEST(FieldColumnsTest, ColumnsAreNamedByLabelOptionOrFieldName) {
    // A header matches by the window's label with its asterisk, colon and blanks trimmed, by an
    // option name such as document-title, or by a field name. Each gives its field's index.
    EXPECT_EQ(FieldColumns({"条码编号*：", " 发文单位： ", "document-title", "CustomField", "秘密等级:"}),
              (std::vector<size_t>{0, 1, 5, 13, 6}));
    // The documents' column has no field index and maps to DocumentColumn instead.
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
            // Only the start of each message is compared.
            EXPECT_TRUE(std::string(error.what()).starts_with(c.Message)) << error.what();
        }
    }
    // Asked to, the columns naming no field are left out, and their headers are what the
    // error lists for the clerk to decide on.
    EXPECT_EQ(FieldColumns({"备注", "条码编号", ""}, true),
              (std::vector<size_t>{IgnoredColumn, 0, IgnoredColumn}));
    try {
        FieldColumns({"备注", "条码编号", ""});
        ADD_FAILURE() << "no error";
    } catch (const TUnknownColumns& error) {
        EXPECT_EQ(error.Names, (std::vector<std::string>{"备注", ""}));
    }
}

TEST(BatchFileStemsTest, NamesAreUniqueRegardlessOfCase) {
    // Clashes ignore case. "a" becomes "a (2)" because "A" is taken, and the third "A" becomes "A
    // (3)". A typed "A (2)" clashes with "a (2)" and so becomes "A (2) (2)". "../x" becomes "_x".
    EXPECT_EQ(BatchFileStems({{2, "A"}, {3, "a"}, {4, "A"}, {5, ""}, {6, "A (2)"}, {7, "../x"}}),
              (std::vector<std::string>{"A", "a (2)", "A (3)", "row-5", "A (2) (2)", "_x"}));
}

// The report starts with a UTF-8 byte order mark and ends lines with CR LF. A value containing a
// comma is quoted, files are joined with "; ", and a value starting with "=" gets a leading
// apostrophe.
TEST(BatchReportTest, TheReportIsASpreadsheetsCsv) {
    std::vector<TBatchRowResult> results(2);
    // Row, barcode number, status, files and message are followed by three members left empty,
    // which the report's five columns do not show.
    results[0] = {2, "A,1", TBatchStatus::Written, {"A,1.docx", "A,1.png"}, "", "", {}, {}};
    results[1] = {3, "=HYPERLINK(1)", TBatchStatus::Failed, {}, "The text is too big", "", {}, {}};
    EXPECT_EQ(BatchReportCsv(results),
              "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n"
              "2,\"A,1\",written,\"A,1.docx; A,1.png\",\r\n"
              "3,'=HYPERLINK(1),failed,,The text is too big\r\n");
}

// A barcode number as a careless table has it: a leading tab before a
// formula, and a control byte, neither reaching the spreadsheet raw.
TEST(BatchReportTest, ControlCharactersAndALeadingTabAreShownNotRun) {
    std::vector<TBatchRowResult> results(1);
    results[0] = {2, "\t=1+1\x01", TBatchStatus::Failed, {}, "bad", "", {}, {}};
    // The tab and the control byte are written as the text \x09 and \x01. The cell then starts
    // with a backslash, and no apostrophe is added.
    EXPECT_EQ(BatchReportCsv(results),
              "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n"
              "2,\\x09=1+1\\x01,failed,,bad\r\n");
}

} // namespace
