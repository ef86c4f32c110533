/*
 * Encodes a symbol as picture files. EncodePng drives libpng through WritePng, whose write
 * callback appends to a std::string, so the PNG is built in memory. EncodePbm puts a P4 header in
 * front of the raster's packed bits. EncodeSvg works from the modules instead of a raster and
 * emits one rectangle per horizontal run of ink.
 */
#include "picture_formats.h"

#include "exception.h"

#include <png.h>

#include <csetjmp>
#include <string_view>

namespace {

// 96 dots per inch, as the pictures are placed.
constexpr png_uint_32 PixelsPerMetre = 3780;

// libpng's write callback: the io pointer is the output string that WritePng registers.
void AppendToString(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is buffered outside the string, so flushing has nothing to do.
void NoFlush(png_structp) {}

// Kept free of objects with destructors: libpng reports errors by longjmp.
bool WritePng(const TMonoRaster& raster, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here; the structures are freed and the caller sees false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToString, NoFlush);
    // One bit per pixel with a two-entry palette, so raster.Line(y) is handed to png_write_row
    // unchanged, each bit a palette index.
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.Width),
                 static_cast<png_uint_32>(raster.Height), 1, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Index 1, a set bit, is black.
    png_color palette[2] = {{255, 255, 255}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
    // 3780 is 96 / 0.0254 = 3779.5 rounded, the pHYs value for 96 dots per inch.
    png_set_pHYs(png, info, PixelsPerMetre, PixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int32_t y = 0; y < raster.Height; ++y)
        png_write_row(png, raster.Line(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string EncodePng(const TMonoRaster& raster) {
    if (raster.Empty()) throw Exception("An empty picture cannot be written as PNG");
    std::string png;
    // This is only a capacity hint: 10 bytes a line over 40 lines reserves 10*40/4+128 = 228
    // bytes.
    png.reserve(static_cast<size_t>(raster.BytesPerLine) * raster.Height / 4 + 128);
    if (!WritePng(raster, &png)) throw Exception("Cannot encode the barcode picture as PNG");
    return png;
}

std::string EncodePbm(const TMonoRaster& raster) {
    std::string pbm =
        "P4\n" + std::to_string(raster.Width) + " " + std::to_string(raster.Height) + "\n";
    pbm.append(reinterpret_cast<const char*>(raster.Bits.data()), raster.Bits.size());
    return pbm;
}

std::string EncodeSvg(const TSymbolModules& symbol, const TPictureLayout& layout) {
    const TRasterSize size = RasterSize(symbol, layout);
    const std::string width = std::to_string(size.Width);
    const std::string height = std::to_string(size.Height);
    const bool quietBlack = symbol.Inverted;
    const int64_t dot = layout.DotSize;
    const int64_t rowHeight = int64_t{layout.LineHeight} * dot;
    std::string path;
    for (int32_t row = 0; row < symbol.Rows; ++row) {
        const int64_t y = layout.QuietZone * dot + row * rowHeight;
        for (int32_t m = 0; m < symbol.Width;) {
            // A module whose colour matches the quiet zone is background and is skipped. Without
            // Inverted, set modules are drawn black on white; with Inverted, unset modules are
            // drawn white on black.
            if (symbol.IsSet(row, m) == quietBlack) {
                ++m;
                continue;
            }
            const int32_t start = m;
            while (m < symbol.Width && symbol.IsSet(row, m) != quietBlack)
                ++m;
            // With QuietZone 2, DotSize 1, LineHeight 2 and modules 3..5 set in row 0, this
            // appends M5 2h3v2h-3z.
            path += "M" + std::to_string((layout.QuietZone + start) * dot) + " " +
                    std::to_string(y) + "h" + std::to_string((m - start) * dot) + "v" +
                    std::to_string(rowHeight) + "h-" + std::to_string((m - start) * dot) + "z";
        }
    }
    const std::string_view background = quietBlack ? "#000000" : "#FFFFFF";
    const std::string_view ink = quietBlack ? "#FFFFFF" : "#000000";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
           "\" shape-rendering=\"crispEdges\">\n"
           "<rect width=\"" +
           width + "\" height=\"" + height + "\" fill=\"" + std::string(background) +
           "\"/>\n"
           "<path fill=\"" +
           std::string(ink) + "\" d=\"" + path +
           "\"/>\n"
           "</svg>\n";
}
