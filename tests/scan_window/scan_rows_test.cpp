// The pieces behind the reading window's rows: each cell of the copied text
// as a spreadsheet pastes it, the thumbnail cut around a symbol wherever on
// the page it lies, and a pasted picture as a gray page over white paper.
#include "image_page.h"
#include "scan_row.h"
#include "symbol_thumbnail.h"
#include "tab_separated_text.h"

#include "document_record.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a symbol whose record sets only the barcode number, on page 1 of "scan.png", so each case
// below changes just one cell: the first one after the file and the page.
TScannedSymbol SymbolWithNumber(const std::string& number) {
    TDocumentFields fields;
    fields.BarcodeNumber = number;
    return ScannedSymbol("scan.png", 1, BuildDocumentRecord(fields));
}

TEST(TabSeparatedTextTest, QuotesWhatWouldSplitACellAndDisarmsFormulas) {
    struct TCase {
        std::string Value;
        QString Cell;
    };
    // Expected rules, read off the cases. A tab shows as an escape. A double quote or line break
    // quotes the cell, doubles inner quotes and turns CR LF into LF. A leading =, + or @ gets an
    // apostrophe. A leading minus is kept before a number or "-2026-01" but not before "-x". A
    // value needing both gets the apostrophe inside the quotes. "1+1" stays as it is, because only
    // the first character counts.
    const std::vector<TCase> cases = {
        {"0001", "0001"},
        {"a\tb", "a\\x09b"}, // a record's control characters show as escapes
        {"say \"yes\"", "\"say \"\"yes\"\"\""},
        {"one\r\ntwo", "\"one\ntwo\""},
        {"=1+2", "'=1+2"},
        {"+86 10", "'+86 10"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-12.5", "-12.5"},
        {"-2026-01", "-2026-01"},
        {"-x", "'-x"},
        {"=\"q\"", "\"'=\"\"q\"\"\""},
        {"1+1", "1+1"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Value);
        const TScannedSymbol symbol = SymbolWithNumber(test.Value);
        const QString text = TabSeparatedText({&symbol});
        // Skips the header line and chops the final newline. The quoted "one\ntwo" cell still
        // holds its own LF, so the row is not split on line breaks.
        const QString row = text.mid(text.indexOf(u'\n') + 1).chopped(1); // after the header
        EXPECT_EQ(row.section(u'\t', 0, 1), "scan.png\t1");
        // Matching the cell plus the tab that follows it means the whole cell must equal the
        // expected text, not just begin with it. For "0001", the row must continue "0001\t" after
        // "scan.png\t1\t".
        EXPECT_TRUE(row.mid(QStringLiteral("scan.png\t1\t").size()).startsWith(test.Cell + u'\t'))
            << row.toStdString();
    }
}

TEST(SymbolThumbnailTest, CutsAroundTheSymbolWithinThePageAndFitsTheBox) {
    struct TCase {
        const char* Name;
        int32_t Width, Height;
        std::array<TPoint, 4> Corners;
        QSize Expected;
    };
    // For the middle case, 100 + 10 + 10 + 1 = 121 wide and 40 + 20 + 1 = 61 high, since both
    // corner columns count. At the top left the margin is cut at the page edge, giving 0..110 =
    // 111 and 0..50 = 51. Partly beyond the page keeps 740..799 = 60 and 570..599 = 30. Reversed
    // corners give the middle case's size, and a symbol wholly off the page gives a null image.
    const std::vector<TCase> cases = {
        // 100 x 40 and a margin of 10 on each side.
        {"in the middle", 800, 600, {{{300, 200}, {400, 200}, {400, 240}, {300, 240}}}, {121, 61}},
        {"at the top left corner", 800, 600, {{{0, 0}, {100, 0}, {100, 40}, {0, 40}}}, {111, 51}},
        {"partly beyond the page",
         800,
         600,
         {{{750, 580}, {850, 580}, {850, 620}, {750, 620}}},
         {60, 30}},
        {"turned round", 800, 600, {{{400, 240}, {300, 240}, {300, 200}, {400, 200}}}, {121, 61}},
        {"larger than the box",
         3000,
         2000,
         {{{100, 100}, {2100, 100}, {2100, 900}, {100, 900}}},
         {360, 172}},
        {"outside the page", 800, 600, {{{900, 700}, {990, 700}, {990, 760}, {900, 760}}}, {0, 0}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // An all-white page, so any pixel where red clearly exceeds green can only come from the
        // drawn outline.
        const TGrayPage page{
            test.Width, test.Height,
            std::vector<uint8_t>(static_cast<size_t>(test.Width) * test.Height, 255)};
        const QImage thumbnail = SymbolThumbnail(page, test.Corners);
        EXPECT_EQ(thumbnail.size(), test.Expected);
        if (thumbnail.isNull()) continue;
        // The outline is drawn on the white page.
        bool outlined = false;
        // The scan stops at the first pixel whose red beats its green by more than 60. Every gray
        // pixel has red equal to green, so none of them can pass.
        for (int y = 0; y < thumbnail.height() && !outlined; ++y)
            for (int x = 0; x < thumbnail.width() && !outlined; ++x)
                outlined = QColor(thumbnail.pixel(x, y)).red() >
                           QColor(thumbnail.pixel(x, y)).green() + 60;
        EXPECT_TRUE(outlined);
    }
}

TEST(GrayPageOfTest, LaysTransparencyOverWhitePaper) {
    struct TCase {
        const char* Name;
        QImage::Format Format;
        QRgb Pixel;
        uint8_t Gray;
    };
    // Transparency is blended over white. Alpha 0 gives 255, and alpha 128 gives 255 × (255 − 128)
    // / 255 = 127. Grayscale8 filled with gray 100 keeps 100, and opaque premultiplied black stays
    // 0.
    const std::vector<TCase> cases = {
        {"opaque black", QImage::Format_RGB32, qRgb(0, 0, 0), 0},
        {"opaque white", QImage::Format_RGB32, qRgb(255, 255, 255), 255},
        {"opaque gray", QImage::Format_Grayscale8, qRgb(100, 100, 100), 100},
        {"transparent black", QImage::Format_ARGB32, qRgba(0, 0, 0, 0), 255},
        {"half transparent black", QImage::Format_ARGB32, qRgba(0, 0, 0, 128), 127},
        {"premultiplied black", QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 0, 255), 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A 3 × 2 image, so six gray bytes are expected.
        QImage image(3, 2, test.Format);
        image.fill(test.Pixel);
        const TGrayPage page = GrayPageOf(image);
        EXPECT_EQ(page.Width, 3);
        EXPECT_EQ(page.Height, 2);
        EXPECT_EQ(page.Pixels, std::vector<uint8_t>(6, test.Gray));
    }
}

} // namespace
