// Where a command expects a file, a FIFO or a device is refused at once with
// a message that says what it is: a FIFO would block the command until a
// writer came, /dev/zero would be read up to the size limit on every call.
#include "cli_runner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using trelvanic::test::RunCli;

TEST(SpecialFilesTest, FifosAndDevicesAreRefusedWhereAFileIsExpected) {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir.filePath("out.docx").toStdString();
    for (const std::string& special : {fifo, std::string("/dev/zero")}) {
        const std::vector<std::vector<std::string>> calls = {
            {"scan", special},
            {"fields", special},
            {"record", "--fields-from", special},
            {"document", "--fields-from", special, "--output", out},
            {"stamp", special, "--output", out},
            {"batch", special, "--output-dir", dir.filePath("batch").toStdString()},
        };
        for (const std::vector<std::string>& call : calls) {
            SCOPED_TRACE(call[0] + " " + special);
            const trelvanic::test::CliResult result = RunCli(call);
            EXPECT_EQ(result.ExitCode, 1) << result.Err;
            EXPECT_NE(result.Err.find("not a regular file"), std::string::npos) << result.Err;
            EXPECT_NE(result.Err.find(special), std::string::npos) << result.Err;
        }
    }
}

} // namespace
