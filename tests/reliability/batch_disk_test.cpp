// A batch that runs out of disk, or meets a read-only one: it goes on to the
// end, the report says which rows were written, every file it lists is whole,
// and nothing else is left in the folder.
#include "cli_runner.h"
#include "docx_reader.h"
#include "scratch_mount.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using trelvanic::test::ReadWholeFile;
using trelvanic::test::RunCli;
using trelvanic::test::ScratchMount;

std::string Table(int rows) {
    std::string table = "条码编号,自定义字段\n";
    for (int i = 0; i < rows; ++i)
        table += "N-" + std::to_string(i) + "," + std::string(300, 'x') + "\n";
    return table;
}

// The files the report lists as written, and how many rows it lists.
std::pair<QStringList, int> Reported(const std::string& report) {
    QStringList files;
    int rows = 0;
    std::istringstream lines(report);
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line)) {
        ++rows;
        const QStringList cells = QString::fromStdString(line).split(u',');
        if (cells.size() > 3 && cells[2] == "written") files << cells[3].split(QStringLiteral("; "));
    }
    return {files, rows};
}

TEST(BatchDiskTest, AFullOrReadOnlyFolderIsReportedRowByRowAndLeavesNoPartialFile) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only disk" : "full disk");
        const ScratchMount disk("size=96k");
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why;
        if (readOnly) {
            ASSERT_TRUE(disk.MakeReadOnly());
        }
        QTemporaryDir dir;
        const std::string report = dir.filePath("report.csv").toStdString();
        const auto result = RunCli({"batch", "-", "--output-dir", disk.Path().toStdString(),
                                    "--report", report, "--quiet", "--threads", "2"},
                                   Table(40));
        EXPECT_EQ(result.ExitCode, 5) << result.Err;
        const auto [written, rows] = Reported(ReadWholeFile(report));
        EXPECT_EQ(rows, 40);
        const std::string csv = ReadWholeFile(report);
        EXPECT_NE(csv.find(readOnly ? "Read-only file system" : "No space left on device"),
                  std::string::npos)
            << csv;
        if (readOnly) {
            EXPECT_TRUE(written.isEmpty());
        }
        // What the report lists is there, whole; nothing else is.
        QStringList entries = disk.Entries();
        entries.sort();
        QStringList listed = written;
        listed.sort();
        EXPECT_EQ(entries, listed);
        for (const QString& file : written)
            EXPECT_TRUE(trelvanic::test::ReadDocx(disk.FilePath(file)).Error.isEmpty())
                << file.toStdString();
        if (!readOnly) {
            EXPECT_FALSE(written.isEmpty()) << "the disk took no document at all";
        }
    }
}

} // namespace
