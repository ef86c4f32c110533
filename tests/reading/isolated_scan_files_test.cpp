// Several files read at once: each handed over whole in the order given,
// whatever order they finish in, with its own faults; a handler that gives
// up ends the readers still running at once.
#include "exception.h"
#include "isolated_scan_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

#ifndef _WIN32
std::filesystem::path Write(const QTemporaryDir& dir, const std::string& name,
                            const std::string& pages) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << pages;
    return path;
}

// The test's reader (failing_page_reader.cpp) does to each page what the
// file's letter for it says: S a symbol, H a hang, C a crash, F a damaged file.
TEST(ReadScanFilesIsolatedTest, EachFileComesWholeInTheOrderGivenWithItsOwnFaults) {
    QTemporaryDir dir;
    // The first is the slowest (its hang lasts the page's second), so the
    // others are done before it.
    const std::vector<std::string> letters{"SHS", "S", "F", "SS", "SCS"};
    std::vector<std::filesystem::path> files;
    for (size_t i = 0; i < letters.size(); ++i)
        files.push_back(Write(dir, "file" + std::to_string(i), letters[i]));
    TScanLimits limits;
    limits.PageSeconds = 1;

    std::vector<size_t> handed;
    ReadScanFilesIsolated(
        files, limits,
        [&](size_t file, TIsolatedFile read) {
            SCOPED_TRACE(letters[file]);
            handed.push_back(file);
            const std::string& pages = letters[file];
            if (pages == "F") {
                EXPECT_TRUE(read.Pages.empty());
                ASSERT_TRUE(read.Failure);
                try {
                    std::rethrow_exception(read.Failure);
                } catch (const Exception& error) {
                    EXPECT_TRUE(std::string(error.what()).ends_with("the file is damaged at page 1"))
                        << error.what();
                }
                return;
            }
            EXPECT_FALSE(read.Failure);
            ASSERT_EQ(read.Pages.size(), pages.size());
            for (size_t page = 0; page < pages.size(); ++page) {
                EXPECT_EQ(read.Pages[page].Page, static_cast<int32_t>(page + 1));
                EXPECT_EQ(read.Pages[page].Error.has_value(), pages[page] != 'S');
                if (pages[page] == 'S') {
                    ASSERT_EQ(read.Pages[page].Symbols.size(), 1u);
                    EXPECT_EQ(read.Pages[page].Symbols[0].Bytes, "page " + std::to_string(page + 1));
                }
            }
        },
        TRELVANIC_FAILING_PAGE_READER, 3);
    EXPECT_EQ(handed, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

// Were the hanging readers waited for, this would take their ten minutes.
TEST(ReadScanFilesIsolatedTest, AHandlerThatGivesUpEndsTheReadersStillRunning) {
    QTemporaryDir dir;
    const std::vector<std::filesystem::path> files{Write(dir, "read", "S"), Write(dir, "hangs", "W"),
                                                   Write(dir, "hangs too", "W")};
    TScanLimits limits;
    limits.PageSeconds = 600;
    limits.FileSeconds = 600;
    std::vector<size_t> handed;
    EXPECT_THROW(ReadScanFilesIsolated(
                     files, limits,
                     [&](size_t file, TIsolatedFile) {
                         handed.push_back(file);
                         throw std::runtime_error("the register is gone");
                     },
                     TRELVANIC_FAILING_PAGE_READER, 3),
                 std::runtime_error);
    EXPECT_EQ(handed, std::vector<size_t>{0});
}
#endif

} // namespace
