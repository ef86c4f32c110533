// Files read in the page reader's process: what it reads comes back page by
// page, and a crash, a hang, garbage or a page over its memory ends only
// that page, named, with the file's next pages read by a reader started
// after it; a fault of the file, a reader that cannot start on it and the
// file's time end the file, after the pages before. A stop from another
// thread ends the reader at once.
#include "exception.h"
#include "isolated_scan_file.h"
#include "reader_stop.h"
#include "scan_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace trelvanic::test;

namespace {

struct TRead {
    std::vector<TIsolatedPage> Pages;
    std::optional<std::string> Error;
};

std::string Write(const QTemporaryDir& dir, const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TRead ReadFile(const std::string& path, const TScanLimits& limits, TIsolatedReading how = {}) {
    TRead read;
    try {
        ReadScanFileIsolated(
            path, limits, [&](TIsolatedPage page) { read.Pages.push_back(std::move(page)); }, how);
    } catch (const Exception& error) {
        read.Error = error.what();
    }
    return read;
}

#ifndef _WIN32
// The test's reader (failing_page_reader.cpp) does to each page what the
// file's letter for it says.
TEST(ReadScanFileIsolatedTest, AFailingReaderEndsOnlyItsPageOrTheFile) {
    struct TCase {
        const char* Name;
        const char* Pages;
        // Per page handed over: "symbol" or the end of its error.
        std::vector<std::string> Handed;
        std::string FileError; // the end of the file's error, or none
    };
    const std::vector<TCase> cases = {
        {"reads every page", "SSS", {"symbol", "symbol", "symbol"}, ""},
        {"crashes on a page",
         "SCS",
         {"symbol", "the barcode reader failed on it (signal 11, Segmentation fault).", "symbol"},
         ""},
        {"hangs on a page",
         "SHS",
         {"symbol", "reading the page took longer than the limit of 1 second.", "symbol"},
         ""},
        {"writes garbage",
         "SGS",
         {"symbol", "the barcode reader gave no whole answer.", "symbol"},
         ""},
        {"runs out of memory on a page", "SMS", {"symbol", "page 2 over memory", "symbol"}, ""},
        {"finds the file damaged", "SFS", {"symbol"}, "the file is damaged at page 2"},
        {"crashes before the first page",
         "XS",
         {},
         "/pages\": the barcode reader failed on it (signal 11, Segmentation fault)."},
        {"hangs before the first page",
         "WS",
         {},
         "/pages\": reading the page took longer than the limit of 1 second."},
    };
    QTemporaryDir dir;
    TScanLimits limits;
    limits.PageSeconds = 1;
    // One reader, and two sharing the file (which its PDF header allows),
    // give the same.
    for (const int32_t readers : {1, 2})
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Name) + ", readers " + std::to_string(readers));
        TIsolatedReading how;
        how.Program = TRELVANIC_FAILING_PAGE_READER;
        how.Readers = readers;
        const std::string path =
            Write(dir, "pages", (readers > 1 ? "%PDF-\n" : "") + std::string(test.Pages));
        const TRead read = ReadFile(path, limits, how);
        ASSERT_EQ(read.Pages.size(), test.Handed.size());
        for (size_t i = 0; i < read.Pages.size(); ++i) {
            const TIsolatedPage& page = read.Pages[i];
            EXPECT_EQ(page.Page, static_cast<int32_t>(i + 1));
            if (test.Handed[i] == "symbol") {
                EXPECT_FALSE(page.Error) << *page.Error;
                ASSERT_EQ(page.Symbols.size(), 1u);
                EXPECT_EQ(page.Symbols[0].Bytes, "page " + std::to_string(i + 1));
                continue;
            }
            ASSERT_TRUE(page.Error);
            EXPECT_TRUE(page.Error->ends_with(test.Handed[i])) << *page.Error;
            if (test.Handed[i] != "page 2 over memory") {
                EXPECT_EQ(page.Error->rfind("Cannot read page 2 of \"" + path + "\": ", 0), 0u)
                    << *page.Error;
            }
        }
        if (test.FileError.empty()) {
            EXPECT_FALSE(read.Error) << *read.Error;
        } else {
            ASSERT_TRUE(read.Error);
            EXPECT_TRUE(read.Error->ends_with(test.FileError)) << *read.Error;
        }
    }
}

// A file whose every page hangs is ended by its own time, after the pages
// read before; the pages' time alone would let it run on.
TEST(ReadScanFileIsolatedTest, AFileOverItsTimeEndsAfterThePagesRead) {
    QTemporaryDir dir;
    TScanLimits limits;
    limits.PageSeconds = 600;
    limits.FileSeconds = 1;
    for (const int32_t readers : {1, 2}) {
        SCOPED_TRACE("readers " + std::to_string(readers));
        const std::string path =
            Write(dir, "slow", (readers > 1 ? "%PDF-\n" : "") + std::string("SHHHHHHHHH"));
        TIsolatedReading how;
        how.Program = TRELVANIC_FAILING_PAGE_READER;
        how.Readers = readers;
        const TRead read = ReadFile(path, limits, how);
        ASSERT_EQ(read.Pages.size(), 1u);
        ASSERT_TRUE(read.Error);
        EXPECT_EQ(*read.Error, "Cannot read \"" + path +
                                   "\": reading it took longer than the limit of 1 second; the "
                                   "pages from page 2 on were not read.");
    }
}

// The reading window cancels from its own thread while a page is read: the
// reader is ended at once, and the reading returns without an error.
TEST(ReadScanFileIsolatedTest, AStopFromAnotherThreadEndsTheReaderAtOnce) {
    QTemporaryDir dir;
    for (const int32_t readers : {1, 2}) {
        SCOPED_TRACE("readers " + std::to_string(readers));
        const std::string path =
            Write(dir, "pages", (readers > 1 ? "%PDF-\n" : "") + std::string("SHSHH"));
        TReaderStop stop;
        std::promise<void> secondBegun;
        TIsolatedReading how;
        how.Program = TRELVANIC_FAILING_PAGE_READER;
        how.Stop = &stop;
        how.Readers = readers;
        how.OnPageBegin = [&](int32_t page) {
            if (page == 2) secondBegun.set_value();
        };
        TScanLimits limits;
        limits.PageSeconds = 600;
        std::thread reading([&] {
            const TRead read = ReadFile(path, limits, how);
            EXPECT_FALSE(read.Error) << *read.Error;
            EXPECT_EQ(read.Pages.size(), 1u);
        });
        secondBegun.get_future().wait();
        stop.Stop();
        reading.join();
        EXPECT_TRUE(stop.Stopped());
    }
}
#endif

// The real reader: a TIFF's pages with their symbols and the page around
// each, and a page over the reader's memory named as such, its file's next
// page still read.
TEST(ReadScanFileIsolatedTest, TheReaderGivesSymbolsAndCutsAndNamesAPageOverItsMemory) {
    QTemporaryDir dir;
    TGrayPage first = WhitePage(900, 700);
    Place(first, SymbolPage(GbkRecord("A-0001")), 100, 150);
    const std::string tiff =
        Write(dir, "two.tif", TiffOf({{first}, {SymbolPage(GbkRecord("A-0002"))}}));
    TIsolatedReading how;
    how.WithCuts = true;
    const TRead read = ReadFile(tiff, TScanLimits{}, how);
    EXPECT_FALSE(read.Error) << *read.Error;
    ASSERT_EQ(read.Pages.size(), 2u);
    ASSERT_EQ(read.Pages[0].Symbols.size(), 1u);
    EXPECT_EQ(read.Pages[0].Symbols[0].Bytes, GbkRecord("A-0001"));
    EXPECT_EQ(read.Pages[1].Symbols[0].Bytes, GbkRecord("A-0002"));
    ASSERT_EQ(read.Pages[0].Cuts.size(), 1u);
    const TSymbolCut& cut = read.Pages[0].Cuts[0];
    const TSymbolCut expected = CutAroundSymbol(first, read.Pages[0].Symbols[0].Corners);
    EXPECT_EQ(cut.Picture.Width, expected.Picture.Width);
    EXPECT_EQ(cut.Picture.Height, expected.Picture.Height);
    EXPECT_EQ(cut.Picture.Pixels, expected.Picture.Pixels);

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // 48 megapixels, a page the memory of 32 MiB cannot hold: the system
    // refuses the allocation in the reader, which names the limit (not under
    // the sanitizers, whose shadow memory leaves the address space unbounded).
    const std::string over = Write(
        dir, "over.tif", TiffOf({{WhitePage(8000, 6000)}, {SymbolPage(GbkRecord("A-0003"))}}));
    TScanLimits small;
    small.ReaderBytes = uint64_t{32} << 20;
    const TRead limited = ReadFile(over, small);
    ASSERT_FALSE(limited.Pages.empty()) << (limited.Error ? *limited.Error : "");
    ASSERT_TRUE(limited.Pages[0].Error);
    EXPECT_EQ(*limited.Pages[0].Error,
              "Cannot read page 1 of \"" + over +
                  "\": the page needs more memory than the limit of 32 MiB allows.");
    EXPECT_FALSE(limited.Error) << *limited.Error;
    ASSERT_EQ(limited.Pages.size(), 2u);
    ASSERT_EQ(limited.Pages[1].Symbols.size(), 1u);
    EXPECT_EQ(limited.Pages[1].Symbols[0].Bytes, GbkRecord("A-0003"));
#endif
}

} // namespace
