// The finder run apart: what it finds comes back whole, and whatever the
// decoder does wrong on a page ends only its own process, as an error that
// names the page, with the program going on to the next.
#include "exception.h"
#include "isolated_symbol_finder.h"
#include "scan_fixtures.h"
#include "scan_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace trelvanic::test;
using namespace std::chrono_literals;

namespace {

// Every byte value, zeros included, and two symbols on one page.
TEST(FindSymbolsIsolatedTest, GivesWhatTheFinderFindsInTheProgramItself) {
    std::string everyByte(256, '\0');
    for (int i = 0; i < 256; ++i)
        everyByte[static_cast<size_t>(i)] = static_cast<char>(i);
    const TGrayPage first = SymbolPage(everyByte);
    TGrayPage page = WhitePage(first.Width + 60, 2 * first.Height + 400);
    Place(page, first, 30, 30);
    Place(page, SymbolPage(GbkRecord("C-0003")), 30, first.Height + 200);

    const std::vector<TFoundSymbol> inProgram = FindSymbols(page);
    ASSERT_EQ(inProgram.size(), 2u);
    const std::vector<TFoundSymbol> apart = FindSymbolsIsolated(page, "page.png", 1);
    ASSERT_EQ(apart.size(), inProgram.size());
    for (size_t i = 0; i < apart.size(); ++i) {
        EXPECT_EQ(apart[i].Bytes, inProgram[i].Bytes);
        for (size_t corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(apart[i].Corners[corner].X, inProgram[i].Corners[corner].X);
            EXPECT_EQ(apart[i].Corners[corner].Y, inProgram[i].Corners[corner].Y);
        }
    }
    EXPECT_TRUE(FindSymbolsIsolated(WhitePage(300, 200), "blank.png", 1).empty());
}

#ifndef _WIN32
// The ways a page reader can fail on a page, each an error naming the page;
// the next page is read as if nothing had happened. The test's reader
// (failing_page_reader.cpp) fails the way the page's first pixel says.
TEST(FindSymbolsIsolatedTest, AFailingReaderIsAnErrorOfItsPageAlone) {
    struct TCase {
        const char* Name;
        uint8_t Way;
        const char* Reason;
    };
    const TCase cases[] = {
        // A signal, or under the sanitizers their report and exit code.
        {"reads out of bounds", 1, "the barcode reader failed on it ("},
        {"aborts", 2, "the barcode reader failed on it ("},
        {"exits", 3, "the barcode reader failed on it (exit code 3)"},
        {"loops", 4, "the barcode reader took too long and was stopped"},
        {"reports an error", 5, "The page's pixels do not match its size"},
        {"answers in part", 6, "the barcode reader gave no whole answer"},
        {"leaves before the page is sent", 7, "the barcode reader gave no whole answer"},
    };
    // Larger than a socket's buffer, so that the reader that leaves early
    // does so while the page is still being sent.
    TGrayPage page = WhitePage(2000, 2000);
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        page.Pixels[0] = test.Way;
        try {
            FindSymbolsIsolated(page, "scan.pdf", 3, TRELVANIC_FAILING_PAGE_READER, 2s);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("Cannot read page 3 of \"scan.pdf\": ", 0), 0u) << message;
            EXPECT_NE(message.find(test.Reason), std::string::npos) << message;
        }
        const std::vector<TFoundSymbol> next =
            FindSymbolsIsolated(SymbolPage(GbkRecord("D-0004")), "scan.pdf", 4);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].Bytes, GbkRecord("D-0004"));
    }
    try {
        FindSymbolsIsolated(page, "scan.pdf", 5, "/nonexistent/trelvanic-page-reader", 2s);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot read page 5 of \"scan.pdf\": cannot start the barcode reader "
                     "\"/nonexistent/trelvanic-page-reader\": No such file or directory.");
    }
}

// The reading window reads on a thread of its own while its other threads
// run: readers started from several threads at once each give their page's
// symbol.
TEST(FindSymbolsIsolatedTest, ReadersStartedFromSeveralThreadsAtOnceEachReadTheirPage) {
    std::vector<std::string> records;
    for (int i = 0; i < 6; ++i)
        records.push_back(GbkRecord("T-000" + std::to_string(i)));
    std::vector<std::vector<TFoundSymbol>> found(records.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < records.size(); ++i)
        threads.emplace_back(
            [&, i] { found[i] = FindSymbolsIsolated(SymbolPage(records[i]), "page.png", 1); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(found[i].size(), 1u) << i;
        EXPECT_EQ(found[i][0].Bytes, records[i]);
    }
}

// A page the fuzzer made of a damaged PDF, on which Debian's zxing-cpp 1.4
// reads before the start of its own buffer: under AddressSanitizer that ends
// the reading process every time, and this program must go on.
TEST(FindSymbolsIsolatedTest, ThePageOnWhichTheDecoderReadsOutOfBoundsEndsNoMoreThanItsReader) {
    std::vector<TFoundSymbol> found;
    std::string error;
    ReadScanFile(TRELVANIC_DECODER_FAULT_PAGE, TScanLimits{},
                 [&](int32_t page, const TGrayPage& picture) {
                     try {
                         found = FindSymbolsIsolated(picture, "decoder_fault_page.png", page);
                     } catch (const Exception& failed) {
                         error = failed.what();
                     }
                     return true;
                 });
    // Without the sanitizer the stray read gives garbage that reads as nothing.
    if (!error.empty()) {
        EXPECT_EQ(
            error.rfind("Cannot read page 1 of \"decoder_fault_page.png\": the barcode reader "
                        "failed on it",
                        0),
            0u)
            << error;
    }
    EXPECT_TRUE(found.empty());
    const std::vector<TFoundSymbol> next =
        FindSymbolsIsolated(SymbolPage(GbkRecord("E-0005")), "next.png", 1);
    ASSERT_EQ(next.size(), 1u);
}
#endif

} // namespace
