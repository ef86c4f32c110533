// The symbols on a page: the record's GBK bytes exactly as encoded, every
// symbol of the page in reading order, in any orientation, with corners on
// the symbol as it reads.
#include "exception.h"
#include "scan_fixtures.h"
#include "symbol_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace trelvanic::test;

namespace {

std::vector<std::string> BytesOf(const std::vector<TFoundSymbol>& symbols) {
    std::vector<std::string> bytes;
    for (const TFoundSymbol& symbol : symbols)
        bytes.push_back(symbol.Bytes);
    return bytes;
}

TEST(FindSymbolsTest, GivesTheRecordsBytesNotATranscodedText) {
    const std::string record = GbkRecord("A-0001");
    // A GBK record is not UTF-8: text guessed from it would differ.
    ASSERT_NE(GbkToUtf8(record, "record"), record);
    TGrayPage page = WhitePage(900, 500);
    Place(page, SymbolPage(record), 100, 120);
    const std::vector<TFoundSymbol> symbols = FindSymbols(page);
    EXPECT_EQ(BytesOf(symbols), std::vector<std::string>{record});
}

// Two lines of two symbols; in each line the right one starts higher, so an
// order by top alone would put it first.
TEST(FindSymbolsTest, OrdersTheSymbolsLineByLineFromTheLeft) {
    const std::vector<std::string> records = {GbkRecord("1-left"), GbkRecord("2-right"),
                                              GbkRecord("3-left"), GbkRecord("4-right")};
    const TGrayPage first = SymbolPage(records[0]);
    const int32_t width = first.Width, height = first.Height;
    struct TPlace {
        int32_t Left, Top;
    };
    const TPlace places[] = {
        {30, 80}, {width + 90, 30}, {30, 2 * height + 120}, {width + 90, 2 * height + 60}};
    TGrayPage page = WhitePage(2 * width + 120, 3 * height + 200);
    for (size_t i = 0; i < records.size(); ++i)
        Place(page, SymbolPage(records[i]), places[i].Left, places[i].Top);

    const std::vector<TFoundSymbol> symbols = FindSymbols(page);
    ASSERT_EQ(BytesOf(symbols), records);
    // The corners frame each whole symbol, inside its quiet zone of two
    // modules of 3 pixels.
    constexpr int32_t quiet = 6, slack = 3;
    for (size_t i = 0; i < symbols.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [left, right] = std::minmax({symbols[i].Corners[0].X, symbols[i].Corners[1].X,
                                                symbols[i].Corners[2].X, symbols[i].Corners[3].X});
        const auto [top, bottom] = std::minmax({symbols[i].Corners[0].Y, symbols[i].Corners[1].Y,
                                                symbols[i].Corners[2].Y, symbols[i].Corners[3].Y});
        EXPECT_NEAR(left, places[i].Left + quiet, slack);
        EXPECT_NEAR(right, places[i].Left + width - quiet, slack);
        EXPECT_NEAR(top, places[i].Top + quiet, slack);
        EXPECT_NEAR(bottom, places[i].Top + height - quiet, slack);
    }
}

// The first corner is the top left of the symbol as it reads: turned a
// quarter clockwise, that is the page's top right of the symbol.
TEST(FindSymbolsTest, ReadsASymbolInEveryOrientation) {
    const std::string record = GbkRecord("B-0002");
    TGrayPage symbol = SymbolPage(record);
    for (int quarters = 0; quarters < 4; ++quarters, symbol = Turned(symbol)) {
        SCOPED_TRACE(quarters);
        TGrayPage page = WhitePage(symbol.Width + 100, symbol.Height + 100);
        Place(page, symbol, 50, 50);
        const std::vector<TFoundSymbol> symbols = FindSymbols(page);
        ASSERT_EQ(BytesOf(symbols), std::vector<std::string>{record});
        const TPoint topLeft = symbols[0].Corners[0];
        const bool right = quarters == 1 || quarters == 2, bottom = quarters == 2 || quarters == 3;
        EXPECT_EQ(topLeft.X > 50 + symbol.Width / 2, right) << topLeft.X;
        EXPECT_EQ(topLeft.Y > 50 + symbol.Height / 2, bottom) << topLeft.Y;
    }
}

// One row a symbol, however many passes found it; a record printed twice is
// two symbols.
TEST(FindSymbolsTest, EachSymbolOnce) {
    const TFoundSymbol first{"A", false, {{{10, 10}, {110, 10}, {110, 50}, {10, 50}}}};
    // Found again turned a quarter: other corners, the same place.
    const TFoundSymbol again{"A", false, {{{108, 12}, {108, 48}, {12, 48}, {12, 12}}}};
    const TFoundSymbol elsewhere{"A", false, {{{10, 300}, {110, 300}, {110, 340}, {10, 340}}}};
    const TFoundSymbol other{"B", false, {{{12, 12}, {108, 12}, {108, 48}, {12, 48}}}};
    const TFoundSymbol declared{"A", true, {{{12, 12}, {108, 12}, {108, 48}, {12, 48}}}};
    EXPECT_EQ(BytesOf(EachSymbolOnce({first, again, elsewhere, other, declared, again})),
              (std::vector<std::string>{"A", "A", "B", "A"}));
    const std::vector<TFoundSymbol> kept = EachSymbolOnce({first, again, elsewhere});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].Corners[0].Y, 300);
}

TEST(FindSymbolsTest, APageWithoutSymbolsHasNone) {
    TGrayPage noise = WhitePage(300, 200);
    for (size_t i = 0; i < noise.Pixels.size(); ++i)
        noise.Pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    EXPECT_TRUE(FindSymbols(WhitePage(300, 200)).empty());
    EXPECT_TRUE(FindSymbols(noise).empty());
    EXPECT_TRUE(FindSymbols(TGrayPage{}).empty());
    // A page whose pixels do not fill it is a caller's fault, not a read past them.
    EXPECT_THROW(FindSymbols(TGrayPage{10, 10, std::vector<uint8_t>(99, 255)}), Exception);
}

} // namespace
