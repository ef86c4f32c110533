// The symbol as a 1-bit picture: every output that draws pixels (the
// control's bitmaps, PNG, PBM, the document's picture) is cut from here.
#pragma once

#include "symbol_modules.h"

#include <cstdint>
#include <vector>

// Pixels packed 8 to a byte, most significant bit first, a set bit black,
// each line padded to whole bytes with clear bits.
struct TMonoRaster {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerLine = 0;
    std::vector<uint8_t> Bits;

    bool Empty() const { return Width == 0 || Height == 0; }
    const uint8_t* Line(int32_t y) const {
        return Bits.data() + static_cast<size_t>(y) * BytesPerLine;
    }
    bool IsBlack(int32_t x, int32_t y) const { return ((Line(y)[x / 8] >> (7 - x % 8)) & 1) != 0; }
};

// How the modules become pixels: pixels per module width, a row's height in
// module widths, and the modules of quiet zone on every side.
struct TPictureLayout {
    int32_t DotSize = 1;
    int32_t LineHeight = 3;
    int32_t QuietZone = 2;
};

// In 64 bits: a large dot size overflows int.
struct TRasterSize {
    int64_t Width;
    int64_t Height;
};
TRasterSize RasterSize(const TSymbolModules& symbol, const TPictureLayout& layout);

// A picture is held when each side fits 32 bits and its pixels take at most
// 1 GiB; beyond that it is refused rather than attempted.
bool RasterCanBeHeld(TRasterSize size);

// A set module is black; the quiet zone is white, or black around an
// inverted symbol. Throws Exception when the picture cannot be held.
TMonoRaster RasterizeSymbol(const TSymbolModules& symbol, const TPictureLayout& layout);
