// The vector pictures and the check before anything is handed out: the
// drawing is the raster's geometry as rectangles, the metafile draws it at
// an exact size, and the read-back check tells a good picture from a spoilt
// one.
#include "emf_picture.h"
#include "emf_renderer.h"
#include "exception.h"
#include "export_document.h"
#include "picture_formats.h"
#include "symbol_art.h"
#include "symbol_check.h"
#include "symbol_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using trelvanic::test::Art;
using trelvanic::test::Modules;

const std::vector<std::string> Rows = {
    "##..#.###",
    "#.##..#.",
    "..#######",
};

TEST(DrawSymbolTest, ARowIsOneRectanglePerRunAndDrawsAsTheRaster) {
    const TSymbolDrawing drawing = DrawSymbol(Modules(Rows), 2, 1);
    EXPECT_EQ(drawing.Width, 11);
    EXPECT_EQ(drawing.Height, 8);
    // Runs, not modules: three in the first row, three in the second, one in the third.
    EXPECT_EQ(drawing.Ink.size(), 7u);
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        const TSymbolModules symbol = Modules(Rows, inverted);
        for (const int32_t lineHeight : {1, 3})
            for (const int32_t quiet : {0, 2})
                EXPECT_EQ(Art(RasterizeDrawing(DrawSymbol(symbol, lineHeight, quiet))),
                          Art(RasterizeSymbol(symbol, {1, lineHeight, quiet})))
                    << lineHeight << " " << quiet;
    }
}

// Drawn at whole pixels a module, the metafile is the raster; its frame is
// the module width times the modules, in hundredths of a millimetre. Beyond
// 327 mm its points no longer fit 16 bits.
TEST(EncodeEmfTest, TheMetafileDrawsTheDrawingAtItsSize) {
    for (const double module : {0.5, 30.0})
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(std::to_string(module) + (inverted ? " mm, inverted" : " mm"));
            const TSymbolModules symbol = Modules(Rows, inverted);
            const std::string emf = EncodeEmf(DrawSymbol(symbol, 2, 2), module);
            const std::optional<TEmfFrame> frame = EmfFrameOf(emf);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->Width, std::lround(13 * module * 100));
            EXPECT_EQ(frame->Height, std::lround(10 * module * 100));
            // Two pixels a module.
            const QImage drawn =
                trelvanic::test::RenderEmf(QByteArray::fromStdString(emf), 2 / module);
            EXPECT_EQ(Art(drawn), Art(RasterizeSymbol(symbol, {2, 2, 2})));
        }
}

TEST(EncodeEmfTest, SizesAMetafileCannotHoldAreRefused) {
    const TSymbolDrawing drawing = DrawSymbol(Modules(Rows), 2, 2);
    for (const double bad : {0.0, -1.0, 1e12, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(EncodeEmf(drawing, bad), Exception) << bad;
    EXPECT_THROW(EncodeEmf(TSymbolDrawing{}, 0.5), Exception);
    EXPECT_FALSE(EmfFrameOf("not a metafile"));
    EXPECT_FALSE(EmfFrameOf(EncodeEmf(drawing, 0.5).substr(0, 87)));
}

TEST(EncodeSvgTest, TheSizeIsInMillimetresWhenAModuleWidthIsGiven) {
    const TSymbolDrawing drawing = DrawSymbol(Modules(Rows), 2, 2);
    const std::string pixels = EncodeSvg(drawing, 3);
    EXPECT_NE(pixels.find("width=\"39\" height=\"30\" viewBox=\"0 0 13 10\""), std::string::npos)
        << pixels;
    const std::string paper = EncodeSvg(drawing, 3, 0.3);
    EXPECT_NE(paper.find("width=\"3.9mm\" height=\"3mm\" viewBox=\"0 0 13 10\""),
              std::string::npos)
        << paper;
}

// A real record's picture passes; a picture that reads as other bytes, or
// as nothing, is refused with the reason.
TEST(CheckSymbolReadsBackTest, OnlyAPictureThatReadsBackAsItsBytesPasses) {
    const std::string record = "GB0626-2005^2026-017^^|";
    const TMonoRaster picture = WindowSymbolPicture(record);
    EXPECT_NO_THROW(CheckSymbolReadsBack(picture, record));
    EXPECT_NO_THROW(CheckSymbolReadsBack(TMonoRaster{}, ""));

    TMonoRaster blank = picture;
    std::fill(blank.Bits.begin(), blank.Bits.end(), uint8_t{0});
    const TMonoRaster inverted = [&] {
        TMonoRaster flipped = picture;
        for (uint8_t& byte : flipped.Bits)
            byte = static_cast<uint8_t>(~byte);
        return flipped;
    }();
    struct Case {
        const char* Name;
        const TMonoRaster& Picture;
        std::string Meant;
        std::string Message;
    };
    const Case cases[] = {
        {"other bytes", picture, "GB0626-2005^2026-018^^|",
         "The barcode was not handed out: its picture reads back as other bytes (23 bytes "
         "instead of 23, the first difference at byte 19: 375E5E7C)."},
        {"blank", blank, record,
         "The barcode was not handed out: its picture cannot be read back."},
        {"empty", TMonoRaster{}, record,
         "The barcode was not handed out: its picture is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            CheckSymbolReadsBack(c.Picture, c.Meant);
            ADD_FAILURE() << "passed";
        } catch (const TSymbolMisread& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
    // A light symbol on dark reads when the check is told so.
    EXPECT_NO_THROW(CheckSymbolReadsBack(inverted, record, true));
}

} // namespace
