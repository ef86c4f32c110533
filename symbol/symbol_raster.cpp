/*
 * Builds the symbol's 1-bit picture. RasterSize computes the pixel size in 64 bits, and
 * RasterCanBeHeld refuses sides beyond int32 or more than 1 GiB of bits. RasterizeSymbol then
 * fills a zeroed buffer. Each symbol row is drawn once on its first pixel line, with SetBits over
 * the runs that ForEachSetRun finds, and that line is then copied to the row's other lines. For an
 * inverted symbol, the quiet lines above and below copy an all-dark first line, and each row gets
 * dark side margins.
 */
#include "symbol_raster.h"

#include "exception.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int64_t MaxRasterBytes = int64_t{1} << 30;

// Sets the bits [from, to) of a line, most significant bit first.
void SetBits(uint8_t* line, int64_t from, int64_t to) {
    int64_t bit = from;
    // From 3 to 21: bits 3 to 7 are set singly, byte 1 by memset, then bits 16 to 20 singly.
    for (; bit < to && bit % 8 != 0; ++bit)
        line[bit / 8] = static_cast<uint8_t>(line[bit / 8] | (0x80u >> (bit % 8)));
    const int64_t wholeBytes = (to - bit) / 8;
    std::memset(line + bit / 8, 0xFF, static_cast<size_t>(wholeBytes));
    for (bit += wholeBytes * 8; bit < to; ++bit)
        line[bit / 8] = static_cast<uint8_t>(line[bit / 8] | (0x80u >> (bit % 8)));
}

} // namespace

TRasterSize RasterSize(const TSymbolModules& symbol, const TPictureLayout& layout) {
    if (symbol.Empty()) return {0, 0};
    const int64_t quiet = 2 * int64_t{layout.QuietZone};
    // Width 69, 10 rows, LineHeight 3, QuietZone 2 and DotSize 2 give (69 + 4) * 2 = 146 by (30 +
    // 4) * 2 = 68.
    return {(symbol.Width + quiet) * layout.DotSize,
            (int64_t{symbol.Rows} * layout.LineHeight + quiet) * layout.DotSize};
}

bool RasterCanBeHeld(TRasterSize size) {
    constexpr int64_t maxSide = std::numeric_limits<int32_t>::max();
    // A negative dot size gives negative sides, which are refused here.
    if (size.Width < 0 || size.Height < 0 || size.Width > maxSide || size.Height > maxSide)
        return false;
    return (size.Width + 7) / 8 * size.Height <= MaxRasterBytes;
}

TMonoRaster RasterizeSymbol(const TSymbolModules& symbol, const TPictureLayout& layout) {
    const TRasterSize size = RasterSize(symbol, layout);
    if (!RasterCanBeHeld(size)) throw Exception("The picture of the symbol is too big to hold");
    TMonoRaster raster;
    // An empty symbol or a dot size of 0 gives an empty raster.
    if (size.Width == 0 || size.Height == 0) return raster;
    raster.Width = static_cast<int32_t>(size.Width);
    raster.Height = static_cast<int32_t>(size.Height);
    raster.BytesPerLine = (raster.Width + 7) / 8;
    try {
        raster.Bits.assign(static_cast<size_t>(raster.BytesPerLine) * raster.Height, 0);
    } catch (const std::bad_alloc&) {
        throw Exception("The picture of the symbol is too big to hold");
    }

    const int64_t dot = layout.DotSize;
    const int64_t left = int64_t{layout.QuietZone} * dot;
    const int64_t quietLines = left;
    const int64_t linesPerRow = int64_t{layout.LineHeight} * dot;
    const size_t lineBytes = static_cast<size_t>(raster.BytesPerLine);
    uint8_t* const bits = raster.Bits.data();

    // An inverted symbol sits on a dark quiet zone: the lines start black
    // and each symbol row clears its own span before its bars are set.
    if (symbol.Inverted && left > 0) {
        SetBits(bits, 0, raster.Width);
        for (int64_t y = 1; y < quietLines; ++y)
            std::memcpy(bits + y * raster.BytesPerLine, bits, lineBytes);
    }
    for (int32_t row = 0; row < symbol.Rows; ++row) {
        const int64_t top = quietLines + row * linesPerRow;
        uint8_t* first = bits + top * raster.BytesPerLine;
        // The row's first line is still all clear here, since only the quiet lines were filled, so
        // only its two margins and its bars need setting.
        if (symbol.Inverted && left > 0) {
            SetBits(first, 0, left);
            SetBits(first, left + int64_t{symbol.Width} * dot, raster.Width);
        }
        ForEachSetRun(symbol, row, [&](int32_t start, int32_t end) {
            SetBits(first, left + start * dot, left + end * dot);
        });
        for (int64_t line = 1; line < linesPerRow; ++line)
            std::memcpy(first + line * raster.BytesPerLine, first, lineBytes);
    }
    if (symbol.Inverted && left > 0) {
        const int64_t bottom = quietLines + symbol.Rows * linesPerRow;
        for (int64_t y = bottom; y < raster.Height; ++y)
            std::memcpy(bits + y * raster.BytesPerLine, bits, lineBytes);
    }
    return raster;
}
