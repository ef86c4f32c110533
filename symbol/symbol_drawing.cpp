/*
 * Turns a symbol's module rows into rectangles, and paints rectangles back into a 1-bit raster.
 * DrawSymbol sizes the drawing through RasterSize at one pixel a module, so the raster size limit
 * also refuses oversized drawings. It then merges each run of ink modules in a row into one
 * rectangle. RasterizeDrawing follows DarkGround the same way: it fills the ground first and
 * clears each rectangle, and otherwise sets each rectangle on white.
 */
#include "symbol_drawing.h"

#include "exception.h"

#include <algorithm>

TSymbolDrawing DrawSymbol(const TSymbolModules& symbol, int32_t lineHeight, int32_t quietZone) {
    TSymbolDrawing drawing;
    if (symbol.Empty()) return drawing;
    const TRasterSize size = RasterSize(symbol, {1, lineHeight, quietZone});
    if (!RasterCanBeHeld(size)) throw Exception("The picture of the symbol is too big to hold");
    drawing.Width = static_cast<int32_t>(size.Width);
    drawing.Height = static_cast<int32_t>(size.Height);
    drawing.DarkGround = symbol.Inverted;
    for (int32_t row = 0; row < symbol.Rows; ++row) {
        // With quietZone 2 and lineHeight 3, row 1 starts at y 5.
        const int32_t y = quietZone + row * lineHeight;
        for (int32_t m = 0; m < symbol.Width;) {
            // The ink is whatever differs from the ground.
            if (symbol.IsSet(row, m) == drawing.DarkGround) {
                ++m;
                continue;
            }
            const int32_t start = m;
            while (m < symbol.Width && symbol.IsSet(row, m) != drawing.DarkGround)
                ++m;
            drawing.Ink.push_back({quietZone + start, y, m - start, lineHeight});
        }
    }
    return drawing;
}

TMonoRaster RasterizeDrawing(const TSymbolDrawing& drawing) {
    TMonoRaster raster;
    raster.Width = drawing.Width;
    raster.Height = drawing.Height;
    raster.BytesPerLine = (drawing.Width + 7) / 8;
    raster.Bits.assign(static_cast<size_t>(raster.BytesPerLine) * raster.Height, 0);
    if (drawing.DarkGround) {
        // Dark up to the last pixel; the padding bits stay clear.
        const auto last = static_cast<uint8_t>(0xFF00u >> (((drawing.Width - 1) % 8) + 1));
        for (int32_t y = 0; y < raster.Height; ++y) {
            uint8_t* line = raster.Bits.data() + static_cast<size_t>(y) * raster.BytesPerLine;
            std::fill(line, line + raster.BytesPerLine, uint8_t{0xFF});
            line[raster.BytesPerLine - 1] = last;
        }
    }
    for (const TModuleRect& rect : drawing.Ink)
        for (int32_t y = rect.Y; y < rect.Y + rect.Height; ++y) {
            uint8_t* line = raster.Bits.data() + static_cast<size_t>(y) * raster.BytesPerLine;
            for (int32_t x = rect.X; x < rect.X + rect.Width; ++x) {
                const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
                // On a dark ground a rectangle is a light run, so its bits are cleared rather than
                // set.
                line[x / 8] = static_cast<uint8_t>(drawing.DarkGround ? line[x / 8] & ~bit
                                                                      : line[x / 8] | bit);
            }
        }
    return raster;
}
