// trelvanic-cli scan as an office system meets it: symbols of our own
// documents read back from pictures and PDF pages into the same fields, in
// file and page order, with exit codes that say which files gave nothing.
#include "cli_runner.h"
#include "document_record.h"
#include "gbk_codec.h"
#include "scan_fixtures.h"
#include "symbol_page.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using trelvanic::test::RunCli;
using trelvanic::test::SymbolOf;
using trelvanic::test::TiffOf;

// A picture as the finder sees it, for the scan fixtures' file writers.
TGrayPage GrayOf(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    TGrayPage page{gray.width(), gray.height(), {}};
    for (int y = 0; y < gray.height(); ++y)
        page.Pixels.insert(page.Pixels.end(), gray.constScanLine(y),
                           gray.constScanLine(y) + gray.width());
    return page;
}

QJsonArray Scan(const std::vector<std::string>& files, int expectedExit) {
    std::vector<std::string> args{"scan"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--format", "json"});
    const auto result = RunCli(args);
    EXPECT_EQ(result.ExitCode, expectedExit) << result.Err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.Out)).array();
}

TEST(CliScan, PicturesAndPdfPagesReadBackInOrder) {
    QTemporaryDir dir;
    const std::string single = dir.filePath("单页.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "A-1", "--issuing-unit", "江南省档案局"})
                    .save(QString::fromStdString(single)));

    const std::string pdf = dir.filePath("two pages.pdf").toStdString();
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        painter.drawImage(QPoint(300, 300),
                          SymbolOf({"--barcode-number", "P-1", "--document-title", "第一\n第二"}));
        writer.newPage();
        painter.drawImage(QPoint(600, 1200),
                          SymbolOf({"--barcode-number", "P-2", "--secrecy-level", "机密",
                                    "--secrecy-period", "5年", "--urgency", "特急"}));
    }

    const QJsonArray symbols = Scan({single, pdf}, 0);
    ASSERT_EQ(symbols.size(), 3);
    const auto field = [&](int i, const char* name) {
        return symbols[i].toObject()["fields"].toObject()[name].toString().toStdString();
    };
    EXPECT_EQ(symbols[0].toObject()["file"].toString().toStdString(), single);
    EXPECT_EQ(field(0, "BarcodeNumber"), "A-1");
    EXPECT_EQ(field(0, "IssuingUnit"), "江南省档案局");
    EXPECT_EQ(symbols[1].toObject()["page"].toInt(), 1);
    EXPECT_EQ(field(1, "DocumentTitle"), "第一\r\n第二");
    EXPECT_EQ(symbols[2].toObject()["page"].toInt(), 2);
    EXPECT_EQ(field(2, "SecrecyLevel"), "机密");
    EXPECT_EQ(field(2, "SecrecyPeriod"), "5年");
    EXPECT_EQ(field(2, "Urgency"), "特急");
    for (const auto& symbol : symbols)
        EXPECT_TRUE(symbol.toObject()["problems"].toArray().isEmpty());
}

TEST(CliScan, ExitCodesSayWhichFilesGaveNothing) {
    QTemporaryDir dir;
    const std::string symbol = dir.filePath("s.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "1"}).save(QString::fromStdString(symbol)));
    const std::string blank = dir.filePath("blank.png").toStdString();
    QImage white(400, 300, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(QString::fromStdString(blank)));
    const std::string text = dir.filePath("note.txt").toStdString();
    std::ofstream(text) << "not a picture";

    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    };
    const Case cases[] = {
        {"a symbol", {"scan", symbol}, 0, ""},
        {"a page without a symbol",
         {"scan", symbol, blank},
         6,
         "No document barcode was found in \"" + blank + "\""},
        {"not a picture",
         {"scan", text, symbol},
         1,
         "\"" + text + "\": it is not a PNG, JPEG, TIFF or PDF file"},
        {"missing", {"scan", dir.filePath("gone.png").toStdString()}, 1, "gone.png"},
        {"no file", {"scan"}, 2, "Give the scan files"},
        {"bad format", {"scan", symbol, "--format", "xml"}, 2, "text, json or csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto result = RunCli(c.Args);
        EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
        EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
    }
    // What was read is printed even when another file failed.
    EXPECT_NE(RunCli({"scan", text, symbol}).Out.find("条码编号：1"), std::string::npos);

    // A page on which the decoder reads out of bounds, before a page with a
    // symbol in the same file: under AddressSanitizer its reading fails
    // (exit 1, the page named), else it reads as nothing; either way the
    // tool goes on to the file's next page and to the next file.
    const std::string damaged = dir.filePath("damaged.tif").toStdString();
    std::ofstream(damaged, std::ios::binary)
        << TiffOf({{GrayOf(QImage(TRELVANIC_DECODER_FAULT_PAGE))},
                   {GrayOf(SymbolOf({"--barcode-number", "2"}))}});
    const auto fault = RunCli({"scan", damaged, symbol});
    EXPECT_TRUE(fault.ExitCode == 0 || fault.ExitCode == 1) << fault.ExitCode << fault.Err;
    if (fault.ExitCode == 1) {
        EXPECT_NE(fault.Err.find("Cannot read page 1 of \"" + damaged + "\""), std::string::npos)
            << fault.Err;
    }
    EXPECT_NE(fault.Out.find(damaged + ", page 2:\n  条码编号：2"), std::string::npos) << fault.Out;
    EXPECT_NE(fault.Out.find("条码编号：1"), std::string::npos) << fault.Out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `scan a.png b.pdf --format csv -o b.pdf` would turn the PDF into CSV:
// an output that is one of the inputs, by any name, is refused before
// anything is read or written.
TEST(CliScan, AnOutputThatIsOneOfTheInputsIsRefused) {
    QTemporaryDir dir;
    const std::string symbol = dir.filePath("a.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "1"}).save(QString::fromStdString(symbol)));
    const std::string pdf = dir.filePath("b.pdf").toStdString();
    const std::string pdfBytes = trelvanic::test::EmptyPagesPdf({{595, 842}});
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    const std::string hardLink = dir.filePath("hard.pdf").toStdString();
    const std::string symbolicLink = dir.filePath("symbolic.pdf").toStdString();
    std::filesystem::create_hard_link(pdf, hardLink);
    std::filesystem::create_symlink(pdf, symbolicLink);
    for (const std::string& output : {pdf, hardLink, symbolicLink}) {
        SCOPED_TRACE(output);
        const auto result = RunCli({"scan", symbol, pdf, "--format", "csv", "-o", output});
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_NE(result.Err.find("The output \"" + output + "\" is one of the files to read (\"" +
                                  pdf + "\")"),
                  std::string::npos)
            << result.Err;
        EXPECT_EQ(ReadFile(pdf), pdfBytes);
    }
    // Another name is written as before.
    const std::string csv = dir.filePath("ledger.csv").toStdString();
    EXPECT_EQ(RunCli({"scan", symbol, "--format", "csv", "-o", csv}).ExitCode, 0);
    EXPECT_NE(ReadFile(csv).find("\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.filePath("ledger (incomplete).csv").toStdString()));
}

// A page that renders for minutes is ended by the page's time and named; the
// next file is read. A file over its own time is named the same way.
TEST(CliScan, APageOrAFileOverItsTimeIsNamedAndTheNextFileRead) {
    QTemporaryDir dir;
    const std::string slow = dir.filePath("slow.pdf").toStdString();
    std::ofstream(slow, std::ios::binary) << trelvanic::test::SlowToRenderPdf();
    const std::string symbol = dir.filePath("s.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "9"}).save(QString::fromStdString(symbol)));
    struct TCase {
        const char* Option;
        std::string Message;
    };
    const TCase cases[] = {
        {"--page-seconds", "Cannot read page 1 of \"" + slow +
                               "\": reading the page took longer than the limit of 1 second."},
        {"--file-seconds",
         "Cannot read \"" + slow + "\": reading it took longer than the limit of 1 second."},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Option);
        const auto result = RunCli({"scan", slow, symbol, test.Option, "1"});
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        EXPECT_NE(result.Err.find(test.Message), std::string::npos) << result.Err;
        EXPECT_NE(result.Out.find("条码编号：9"), std::string::npos) << result.Out;
    }
    const auto wrong = RunCli({"scan", symbol, "--page-seconds", "0"});
    EXPECT_EQ(wrong.ExitCode, 2) << wrong.Err;
}

// The page readers reading `file`, given to them as their descriptor 3.
std::vector<pid_t> ReadersOf(const std::string& file) {
    std::vector<pid_t> readers;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(process.path() / "exe", unreadable).filename() ==
                "trelvanic-page-reader" &&
            std::filesystem::read_symlink(process.path() / "fd" / "3", unreadable) == file)
            readers.push_back(std::stoi(process.path().filename().string()));
    }
    return readers;
}

// The processor time the process has spent in its own code, in clock ticks.
long UserTicks(pid_t process) {
    const std::string stat = ReadFile("/proc/" + std::to_string(process) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 12 && fields >> field; ++i) { // state ... utime
    }
    return fields ? std::stol(field) : 0;
}

// The report is written as files are done: a run killed while a file is
// being read keeps what the files before gave, on standard output and, for
// -o, in "FILE (incomplete)", the report's own name left untouched. The
// page reader it started ends with it, not after the rest of the file's time.
TEST(CliScan, ARunKilledWhileReadingKeepsTheFilesDoneBefore) {
    QTemporaryDir dir;
    const std::string symbol = dir.filePath("s.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "K-1"}).save(QString::fromStdString(symbol)));
    const std::string text = dir.filePath("note.txt").toStdString();
    std::ofstream(text) << "not a picture";
    const std::string slow = dir.filePath("slow.pdf").toStdString();
    // Minutes to render: left behind, its reader would outlast the test.
    std::ofstream(slow, std::ios::binary) << trelvanic::test::SlowToRenderPdf(20000);
    const std::string report = dir.filePath("report.json").toStdString();
    const std::string out = dir.filePath("out").toStdString();

    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "-o" : "standard output");
        // The note's error comes on standard error after the symbol's file
        // was done, while the slow file is still ahead.
        int errors[2];
        ASSERT_EQ(::pipe(errors), 0);
        std::vector<std::string> args{TRELVANIC_CLI, "scan",     symbol, text,
                                      slow,          "--format", "json"};
        if (toFile) args.insert(args.end(), {"-o", report});
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
        posix_spawn_file_actions_addclose(&actions, errors[0]);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(errors[1]);
        std::string err;
        char buffer[256];
        while (err.find("note.txt") == std::string::npos) {
            const ssize_t got = ::read(errors[0], buffer, sizeof buffer);
            if (got <= 0) break;
            err.append(buffer, static_cast<size_t>(got));
        }
        // Killed while the reader renders the slow page: past its start,
        // where a write to the program gone would end it anyway.
        for (int wait = 0; wait < 300; ++wait) {
            const std::vector<pid_t> readers = ReadersOf(slow);
            if (readers.size() == 1 && UserTicks(readers[0]) >= 30) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(ReadersOf(slow).size(), 1u);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The system ends the reader as its parent goes: give it time to.
        for (int wait = 0; wait < 100 && !ReadersOf(slow).empty(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(ReadersOf(slow).empty());
        ::close(errors[0]);
        ASSERT_NE(err.find("note.txt"), std::string::npos) << err;

        const std::string kept =
            toFile ? ReadFile(dir.filePath("report (incomplete).json").toStdString())
                   : ReadFile(out);
        EXPECT_EQ(kept.rfind("[\n  {\"file\": \"" + symbol + "\", \"page\": 1", 0), 0u) << kept;
        EXPECT_NE(kept.find("\"BarcodeNumber\": \"K-1\""), std::string::npos) << kept;
        EXPECT_FALSE(std::filesystem::exists(report));
    }
}

} // namespace
