// Files are on the disk before success is reported: seen from outside with
// strace, the written file is flushed before it takes its name and the
// folder after; a batch flushes its folder's file system once at the end.
// A batch that fills the disk keeps the report of what it wrote.
#include "cli_runner.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFile>

#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using trelvanic::test::RunCli;

// The system calls of a run, one a line, as strace writes them.
std::vector<std::string> Traced(const QTemporaryDir& dir, std::vector<std::string> args) {
    const std::string log = dir.filePath("trace").toStdString();
    std::vector<std::string> traced{"-f", "-qq", "-e", "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2",
                                    "-o", log, TRELVANIC_CLI};
    traced.insert(traced.end(), args.begin(), args.end());
    // LeakSanitizer refuses to run under a tracer; the leak check is the
    // other tests' business.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 strace";
    for (const std::string& arg : traced)
        command += " '" + arg + "'";
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return {};
    std::ifstream in(log);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

size_t Find(const std::vector<std::string>& calls, const std::string& what, size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].find(what) != std::string::npos) return i;
    return calls.size();
}

TEST(DurabilityTest, FilesAreOnTheDiskBeforeSuccessIsReported) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot trace here (no ptrace)";
    QTemporaryDir dir;
    const std::string docx = dir.filePath("document.docx").toStdString();
    const auto calls = Traced(dir, {"document", "--barcode-number", "1", "--output", docx});
    ASSERT_FALSE(calls.empty());
    const size_t rename = Find(calls, "document.docx");
    ASSERT_LT(rename, calls.size()) << "no rename into place";
    const size_t fileSync = Find(calls, "fsync(");
    EXPECT_LT(fileSync, rename) << "the file is not flushed before it takes its name";
    EXPECT_LT(Find(calls, "fsync(", rename + 1), calls.size()) << "the folder is not flushed";

    std::ofstream(dir.filePath("table.csv").toStdString()) << "条码编号\nA\nB\n";
    const auto batch = Traced(dir, {"batch", dir.filePath("table.csv").toStdString(),
                                    "--output-dir", dir.filePath("out").toStdString(), "--quiet"});
    const size_t lastRename = Find(batch, "B.docx");
    ASSERT_LT(lastRename, batch.size());
    EXPECT_LT(Find(batch, "syncfs(", lastRename + 1), batch.size())
        << "the batch's files are not flushed";
}

// The disk fills mid-batch, as a file size limit makes it deterministic:
// every file up to the limit is written, the report passes it. The rows
// written so far stay recorded under a name that says the report is
// incomplete; nothing is left under the report's own name.
TEST(DurabilityTest, ABatchThatFillsTheDiskKeepsTheReportOfWhatItWrote) {
    QTemporaryDir dir;
    std::ofstream table(dir.filePath("table.csv").toStdString());
    table << "条码编号\n";
    for (int i = 0; i < 300; ++i)
        table << "NUMBER-" << 1000 + i << "-" << std::string(30, 'x') << "\n";
    table.close();
    const std::string out = dir.filePath("out").toStdString();
    // A write past the limit fails (EFBIG) instead of ending the process.
    const std::string command = "trap '' XFSZ; ulimit -f 16; exec '" TRELVANIC_CLI "' batch '" +
                                dir.filePath("table.csv").toStdString() + "' --output-dir '" +
                                out + "' --format pbm --quiet 2>'" +
                                dir.filePath("err").toStdString() + "'";
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream errFile(dir.filePath("err").toStdString());
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("Cannot write the report"), std::string::npos) << err;
    EXPECT_NE(err.find("report (incomplete).csv\""), std::string::npos) << err;

    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/report.csv")));
    EXPECT_TRUE(QDir(QString::fromStdString(out)).entryList({".trelvanic-*"}, QDir::Hidden | QDir::Files).isEmpty());
    std::ifstream incomplete(out + "/report (incomplete).csv", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(incomplete, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "\xEF\xBB\xBFrow,barcode number,status,files,message\r");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string number = "NUMBER-" + std::to_string(999 + i) + "-" + std::string(30, 'x');
        ASSERT_EQ(lines[i], std::to_string(i + 1) + "," + number + ",written," + number + ".pbm,\r");
        EXPECT_TRUE(QFile::exists(QString::fromStdString(out + "/" + number + ".pbm")));
    }
    EXPECT_LT(lines.size(), 301u) << "the report was not limited";
}

} // namespace
