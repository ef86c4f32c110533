// trelvanic-cli register and --register as a receiving and a sending office
// meet them, on each store: a stack of scans registered once, the ledger of
// the month in a spreadsheet, notes set with their history, clear refusals.
#include "cli_runner.h"
#include "symbol_page.h"
#include "test_stores.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

using trelvanic::test::RunCli;
using trelvanic::test::SymbolOf;
using trelvanic::test::TTestStore;

// The fixture is parameterised over each SQL dialect. Each test gets its own store and temporary
// folder, so entry and register numbers start afresh.
class CliRegisterTest : public testing::TestWithParam<TSqlDialect> {
protected:
    // Cli appends --store with the test store's location to every command, so all commands in one
    // test share one register.
    trelvanic::test::CliResult Cli(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.end(), {"--store", Store.Location});
        return RunCli(args, input);
    }

    // Ledger runs "register list" as JSON with any filters added and returns the parsed array. A
    // failed listing is reported, and the array is then empty.
    QJsonArray Ledger(std::vector<std::string> filters = {}) {
        std::vector<std::string> args{"register", "list", "--format", "json"};
        args.insert(args.end(), filters.begin(), filters.end());
        const auto listed = Cli(args);
        EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(listed.Out)).array();
    }

    // Record makes record bytes with the record command, which is run without the store, to serve
    // as input to "register add".
    std::string Record(const std::vector<std::string>& fields) {
        std::vector<std::string> args{"record"};
        args.insert(args.end(), fields.begin(), fields.end());
        return RunCli(args).Out;
    }

    TTestStore Store{GetParam()};
    QTemporaryDir Dir;
};

TEST_P(CliRegisterTest, AStackOfScansIsRegisteredOnceAndTheMonthsLedgerOpensInASpreadsheet) {
    const std::string stack = Dir.filePath("收文 stack.pdf").toStdString();
    {
        QPdfWriter writer(QString::fromStdString(stack));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        const std::vector<std::vector<std::string>> pages{
            {"--barcode-number", "R-1", "--issuing-unit", "省财政厅", "--document-number", "财发〔2026〕1号",
             "--document-title", "关于预算的通知"},
            {"--barcode-number", "R-2", "--issuing-unit", "省教育厅", "--document-number", "教发〔2026〕2号"},
            // The first document again, a second copy in the stack.
            {"--barcode-number", "R-1", "--issuing-unit", "省财政厅", "--document-number", "财发〔2026〕1号",
             "--document-title", "关于预算的通知"},
        };
        for (size_t page = 0; page < pages.size(); ++page) {
            // A new page comes before every page but the first, so the three symbols land on pages
            // 1 to 3.
            if (page) writer.newPage();
            // At 300 dpi, the point (300, 300) puts each symbol one inch in from the page corner.
            painter.drawImage(QPoint(300, 300), SymbolOf(pages[page]));
        }
    }
    const auto first = Cli({"scan", stack, "--register", "--format", "json", "--registered-by", "收文员"});
    // The run exits 8 because page 3 repeats page 1. Even so, all three pages appear in the JSON
    // output, and the repeat is named as already registered under entry 1.
    EXPECT_EQ(first.ExitCode, 8) << first.Err;
    EXPECT_NE(first.Err.find("registered received 2026-0001 (entry 1): " + stack + " page 1"), std::string::npos) << first.Err;
    EXPECT_NE(first.Err.find("registered received 2026-0002 (entry 2): " + stack + " page 2"), std::string::npos) << first.Err;
    EXPECT_NE(first.Err.find("already registered as received 2026-0001 (entry 1): " + stack + " page 3"), std::string::npos) << first.Err;
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(first.Out)).array().size(), 3);

    // Read again next day: nothing new, each page named with its entry.
    const auto again = Cli({"scan", stack, "--register"});
    EXPECT_EQ(again.ExitCode, 8);
    for (const std::string& line : {"received 2026-0001 (entry 1): " + stack + " page 1",
                                    "received 2026-0002 (entry 2): " + stack + " page 2",
                                    "received 2026-0001 (entry 1): " + stack + " page 3"}) {
        EXPECT_NE(again.Err.find("already registered as " + line), std::string::npos) << again.Err;
    }
    EXPECT_EQ(again.Err.find("registered received"), std::string::npos) << again.Err;

    // Only two entries exist, because the repeated page made none. A first registration has a null
    // repeat_of.
    const QJsonArray entries = Ledger();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject entry = entries[0].toObject();
    EXPECT_EQ(entry["number"].toString(), "2026-0001");
    EXPECT_EQ(entry["direction"].toString(), "received");
    EXPECT_EQ(entry["registered_by"].toString(), "收文员");
    EXPECT_EQ(entry["source"].toObject()["kind"].toString(), "scan");
    EXPECT_EQ(entry["source"].toObject()["file"].toString().toStdString(), stack);
    EXPECT_EQ(entry["source"].toObject()["page"].toInt(), 1);
    EXPECT_EQ(entry["fields"].toObject()["IssuingUnit"].toString(), "省财政厅");
    EXPECT_TRUE(entry["repeat_of"].isNull());
    for (const char* key : {"serial", "time", "record_hex", "problems", "signed_by", "handling"}) {
        EXPECT_TRUE(entry.contains(key)) << key;
    }

    // The month's ledger, read by a spreadsheet library that is not ours.
    const std::string month = entry["time"].toString().left(7).toStdString();
    const std::string workbook = Dir.filePath("ledger.xlsx").toStdString();
    const auto written = Cli({"register", "list", "--month", month, "--format", "xlsx", "-o", workbook});
    ASSERT_EQ(written.ExitCode, 0) << written.Err;
    // The workbook is read by openpyxl in an outside python3, which prints every row as JSON. That
    // shows the file opens outside the tool: a header row and one row per entry.
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import json, sys, openpyxl\n"
                                      "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(json.dumps([[c for c in row] for row in sheet.iter_rows(values_only=True)]))",
                                      QString::fromStdString(workbook)});
    // The wait is bounded at 60 seconds, so a hung interpreter fails the test instead of blocking
    // it.
    ASSERT_TRUE(python.waitForFinished(60'000));
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 3) << python.readAllStandardError().toStdString();
    const QJsonArray header = rows[0].toArray();
    // Column positions are fixed: 0 is 序号, 1 the direction (收文), 2 the register number, 7 the
    // issuing unit and 11 the title.
    EXPECT_EQ(header[0].toString(), "序号");
    EXPECT_EQ(header[2].toString(), "编号");
    EXPECT_EQ(header[7].toString(), "发文单位");
    EXPECT_EQ(rows[1].toArray()[2].toString(), "2026-0001");
    EXPECT_EQ(rows[1].toArray()[1].toString(), "收文");
    EXPECT_EQ(rows[2].toArray()[7].toString(), "省教育厅");
    EXPECT_EQ(rows[1].toArray()[11].toString(), "关于预算的通知");
    // Another month's ledger is empty.
    EXPECT_EQ(Ledger({"--month", "2001-01"}).size(), 0);
}

// The title looks like SQL, to show it is stored and returned as plain text. Sent and received are
// numbered apart, so the sent entry 2 is also 2026-0001. With --again, a received repeat gets
// 2026-0002 and is marked as a repeat of entry 1.
TEST_P(CliRegisterTest, RecordsAddedFromFilesAndStandardInputWithNotesAndHistory) {
    const std::string record = Record({"--barcode-number", "0001", "--issuing-unit", "办公厅",
                                       "--document-number", "办发1号", "--document-title", "'); DROP TABLE x; --"});
    const std::string file = Dir.filePath("a.rec").toStdString();
    // The trailing newline written here must not reach the stored record: record_hex below matches
    // the record without it.
    std::ofstream(file, std::ios::binary) << record << "\n"; // as echo leaves it
    const auto added = Cli({"register", "add", file});
    EXPECT_EQ(added.ExitCode, 0) << added.Err;
    EXPECT_EQ(added.Out, "registered received 2026-0001 (entry 1): " + file + "\n");
    const auto sent = Cli({"register", "add", "--direction", "sent", "-"}, record);
    EXPECT_EQ(sent.Out, "registered sent 2026-0001 (entry 2): standard input\n");
    const auto repeat = Cli({"register", "add", file, "--again"});
    EXPECT_EQ(repeat.Out, "registered received 2026-0002 (entry 3), a repeat of entry 1: " + file + "\n");

    // Setting fields keeps a history, which show prints as handling "" -> "已办结".
    const auto set = Cli({"register", "set", "1", "--signed-by", "王芳", "--handling", "已办结"});
    EXPECT_EQ(set.ExitCode, 0) << set.Err;
    const auto shown = Cli({"register", "show", "1"});
    EXPECT_NE(shown.Out.find("签收人：王芳"), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find("handling \"\" -> \"已办结\""), std::string::npos) << shown.Out;
    const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(Cli({"register", "show", "1", "--format", "json"}).Out)).array()[0].toObject();
    EXPECT_EQ(entry["fields"].toObject()["DocumentTitle"].toString(), "'); DROP TABLE x; --");
    EXPECT_EQ(entry["record_hex"].toString().toStdString(),
              QByteArray::fromStdString(record).toHex().toUpper().toStdString());
    EXPECT_EQ(entry["handling"].toString(), "已办结");

    // Filtering on the text DROP and on direction received finds entries 1 and 3 but not the sent
    // entry 2. A --field filter takes a Chinese label or a field name and matches the whole value,
    // so "办公" finds nothing.
    const QJsonArray found = Ledger({"--text", "DROP", "--direction", "received"});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].toObject()["repeat_of"].toInt(), 1);
    EXPECT_EQ(Ledger({"--field", "发文单位=办公厅", "--field", "DocumentNumber=办发1号"}).size(), 3);
    EXPECT_EQ(Ledger({"--field", "IssuingUnit=办公"}).size(), 0);
}

// Documents made, stamped or batched with --register become sent entries. Their source kind is
// export, stamp or batch, and a batch entry also names its table row.
TEST_P(CliRegisterTest, WhatTheSendingSideMakesIsRegisteredAsSent) {
    const std::string document = Dir.filePath("发文.docx").toStdString();
    const auto made = Cli({"document", "--barcode-number", "2026-0007", "--issuing-unit", "本机关",
                           "--output", document, "--register", "--registered-by", "发文员"});
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    const std::string stamped = Dir.filePath("盖章.docx").toStdString();
    const auto stamp = Cli({"stamp", document, "--output", stamped, "--barcode-number", "2026-0008",
                            "--register"});
    EXPECT_EQ(stamp.ExitCode, 0) << stamp.Err;
    const std::string table = Dir.filePath("plan.csv").toStdString();
    // Row 3 gives a barcode number already issued, with another record.
    std::ofstream(table) << "条码编号,文件标题\n2026-0009,甲\n2026-0007,乙\n";
    const auto batch = Cli({"batch", table, "--output-dir", Dir.filePath("out").toStdString(),
                            "--quiet", "--register"});
    // The batch exits 8 for the refused row, yet row 3's document is still written. Only row 2
    // enters the register.
    EXPECT_EQ(batch.ExitCode, 8) << batch.Err;
    EXPECT_NE(batch.Err.find("registered sent 2026-0003 (entry 3): " + table + " row 2"), std::string::npos) << batch.Err;
    EXPECT_NE(batch.Err.find("barcode number already issued in sent 2026-0001 (entry 1), with another record: " +
                             table + " row 3"),
              std::string::npos)
        << batch.Err;
    // The row's files are written all the same; the register holds what it issued.
    EXPECT_TRUE(QFile::exists(Dir.filePath("out/2026-0007.docx")));

    const QJsonArray entries = Ledger();
    ASSERT_EQ(entries.size(), 3);
    const struct {
        const char* Kind;
        std::string File;
        int Row;
        const char* Barcode;
    } expected[] = {{"export", document, 0, "2026-0007"}, {"stamp", stamped, 0, "2026-0008"}, {"batch", table, 2, "2026-0009"}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject entry = entries[i].toObject();
        EXPECT_EQ(entry["direction"].toString(), "sent");
        EXPECT_EQ(entry["source"].toObject()["kind"].toString(), expected[i].Kind);
        EXPECT_EQ(entry["source"].toObject()["file"].toString().toStdString(), expected[i].File);
        // Row is 0 for the document and the stamp; toInt also gives 0 when the key is absent.
        EXPECT_EQ(entry["source"].toObject()["row"].toInt(), expected[i].Row);
        EXPECT_EQ(entry["fields"].toObject()["BarcodeNumber"].toString().toStdString(), expected[i].Barcode);
    }
    EXPECT_EQ(entries[0].toObject()["registered_by"].toString(), "发文员");
}

// Usage mistakes exit 2, while a missing file, a missing entry or a port that cannot be opened
// exits 1. Each case checks a fragment of its message on standard error.
TEST_P(CliRegisterTest, UsageErrorsAndMissingEntriesAreRefusedPlainly) {
    const std::string file = Dir.filePath("a.rec").toStdString();
    std::ofstream(file, std::ios::binary) << Record({"--barcode-number", "1"});
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    } cases[] = {
        {{"register"}, 2, "add, list, show, set, backup or listen"},
        {{"register", "delete", "1"}, 2, "Unknown register command \"delete\""},
        {{"register", "add"}, 2, "Give the record files"},
        {{"register", "add", file, "--direction", "incoming"}, 2, "sent or received"},
        {{"register", "add", Dir.filePath("gone.rec").toStdString()}, 1, "gone.rec"},
        {{"register", "show", "x1"}, 2, "not an entry number"},
        {{"register", "show", "99"}, 1, "The register has no entry 99."},
        {{"register", "set", "1"}, 2, "--signed-by NAME, --handling TEXT"},
        {{"register", "list", "--from", "2026-13-01"}, 2, "YYYY-MM-DD"},
        {{"register", "list", "--field", "标题=x"}, 2, "No field is called \"标题\""},
        {{"register", "list", "--format", "xlsx"}, 2, "A workbook needs a file"},
        {{"scan", file, "--again"}, 2, "go with \"--register\""},
        {{"register", "listen"}, 2, "Give the scanner's serial port"},
        {{"register", "listen", "--serial", Dir.filePath("no-such-port").toStdString()}, 1, "Cannot open the scanner"},
    };
    for (const auto& [args, exit, err] : cases) {
        const auto result = Cli(args);
        // args[1] is printed to name the case; every case has at least two arguments.
        EXPECT_EQ(result.ExitCode, exit) << args[1] << ": " << result.Err;
        EXPECT_NE(result.Err.find(err), std::string::npos) << result.Err;
    }
}

// The suite runs once for each dialect in EveryStore, and DialectName names each instance.
INSTANTIATE_TEST_SUITE_P(Stores, CliRegisterTest, trelvanic::test::EveryStore,
                         trelvanic::test::DialectName);

} // namespace
