// The one rasterizer and the picture files cut from it: modules to pixels
// with dot size, row height and quiet zone, inverted symbols on a dark quiet
// zone, PNG and PBM holding exactly those pixels, and a real record's
// picture scanning back to its bytes.
#include "document_record.h"
#include "exception.h"
#include "export_document.h"
#include "picture_decoder.h"
#include "picture_formats.h"
#include "symbol_art.h"
#include "symbol_modules.h"
#include "symbol_raster.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using trelvanic::test::Art;
using trelvanic::test::Modules;

TEST(RasterizeSymbolTest, ModulesBecomePixelsAtTheLayoutsScale) {
    struct Case {
        const char* Name;
        TSymbolModules Symbol;
        TPictureLayout Layout;
        std::vector<std::string> Pixels;
    };
    const Case cases[] = {
        {"one pixel a module", Modules({"#.#", ".##"}), {1, 1, 0}, {"#.#", ".##"}},
        {"rows two high", Modules({"#.#", ".##"}), {1, 2, 0}, {"#.#", "#.#", ".##", ".##"}},
        {"dot size 2, quiet zone 1",
         Modules({"#.", ".#"}),
         {2, 1, 1},
         {"........", "........", "..##....", "..##....", "....##..", "....##..", "........",
          "........"}},
        {"inverted: a dark quiet zone",
         Modules({".#", "#."}, true),
         {1, 1, 1},
         {"####", "#.##", "##.#", "####"}},
        // Nine modules cross a byte boundary; the spare bits stay clear.
        {"across a byte", Modules({"#########"}), {1, 1, 0}, {"#########"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMonoRaster raster = RasterizeSymbol(c.Symbol, c.Layout);
        EXPECT_EQ(Art(raster), c.Pixels);
        for (int32_t y = 0; y < raster.Height; ++y) {
            const int32_t spare = raster.BytesPerLine * 8 - raster.Width;
            if (spare > 0) {
                EXPECT_EQ(raster.Line(y)[raster.BytesPerLine - 1] & ((1 << spare) - 1), 0) << y;
            }
        }
        // PNG and PBM carry those pixels exactly.
        const std::string png = EncodePng(raster);
        const QImage fromPng = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                                static_cast<int>(png.size()), "PNG");
        EXPECT_EQ(fromPng.depth(), 1) << "a 1-bit picture";
        EXPECT_EQ(Art(fromPng), c.Pixels);
        const std::string pbm = EncodePbm(raster);
        const QImage fromPbm = QImage::fromData(reinterpret_cast<const uchar*>(pbm.data()),
                                                static_cast<int>(pbm.size()), "PBM");
        EXPECT_EQ(Art(fromPbm), c.Pixels);
    }
}

TEST(RasterizeSymbolTest, APictureTooBigToHoldIsRefusedBeforeAnyAllocation) {
    const TSymbolModules symbol = Modules({"#.#", ".##"});
    EXPECT_FALSE(RasterCanBeHeld(RasterSize(symbol, {INT32_MAX, 1, 0})));
    EXPECT_FALSE(RasterCanBeHeld(RasterSize(symbol, {100000, 10, 0}))) << "over 1 GiB";
    EXPECT_THROW(RasterizeSymbol(symbol, {INT32_MAX, 1, 0}), Exception);
    EXPECT_TRUE(RasterizeSymbol(TSymbolModules{}, {3, 3, 3}).Empty());
}

// The picture the window puts on the clipboard, as the command-line tool and
// the document core make it.
TEST(WindowSymbolPictureTest, TheRecordsPictureScansBackToItsBytes) {
    TDocumentFields fields;
    fields.BarcodeNumber = "2026-017";
    fields.DocumentDate = fields.BarcodeDate = "20261211";
    const std::string record = BuildDocumentRecord(fields);
    const TMonoRaster raster = WindowSymbolPicture(record);
    EXPECT_EQ(raster.Width, 188) << "seven data columns, one pixel per module";
    EXPECT_EQ(raster.Height % WindowSymbolLineHeight, 0);

    const std::string png = EncodePng(raster);
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                            static_cast<int>(png.size()), "PNG");
    const trelvanic::test::DecodedSymbol decoded = trelvanic::test::DecodePDF417Picture(picture);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(trelvanic::test::Hex(decoded.Bytes),
              trelvanic::test::Hex(std::vector<uint8_t>(record.begin(), record.end())));

    EXPECT_THROW(WindowSymbolPicture(std::string(1200, '\xB0')), TTextTooBig);
}

} // namespace
