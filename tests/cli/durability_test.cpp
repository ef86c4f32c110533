// Files are on the disk before success is reported: seen from outside with
// strace, the written file is flushed before it takes its name and the
// folder after; a batch flushes its folder's file system once at the end.
#include "cli_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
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

} // namespace
