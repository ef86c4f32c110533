/*
 * Encodes the symbol's pictures as a one-bit PNG with its physical resolution, as a binary PBM,
 * and as SVG. The SVG's width and height are physical millimetres or dots, while its viewBox stays
 * in modules. In each raster, a set bit is black.
 */
#include "picture_formats.h"

#include "exception.h"

#include <png.h>

#include <charconv>
#include <csetjmp>
#include <string_view>

namespace {

void AppendToString(png_structp png, png_bytep data, size_t length) {
    // libpng's write callback: the io pointer set by png_set_write_fn is the output string, and
    // each chunk is appended to it.
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Kept free of objects with destructors: libpng reports errors by longjmp.
bool WritePng(const TMonoRaster& raster, png_uint_32 pixelsPerMetre, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng jumps back after an error in any later call; the
    // structures are then freed and false is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToString, NoFlush);
    // The image has bit depth 1 and a two-entry palette, and each row is written from raster.Line.
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.Width),
                 static_cast<png_uint_32>(raster.Height), 1, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Index 1, a set bit, is black.
    png_color palette[2] = {{255, 255, 255}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
    // The same resolution both ways, in pixels per metre, which lets viewers show the picture at
    // its physical size.
    png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int32_t y = 0; y < raster.Height; ++y)
        png_write_row(png, raster.Line(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A length for SVG in millimetres, to the micrometre, whatever the locale.
std::string Millimetres(double value) {
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    // to_chars ignores the locale, so the decimal point is '.'. The trimming makes 12.500 into
    // "12.5mm" and 3.000 into "3mm".
    std::string length(text, error == std::errc() ? end : text);
    while (length.size() > 1 && length.back() == '0')
        length.pop_back();
    if (length.back() == '.') length.pop_back();
    return length + "mm";
}

} // namespace

std::string EncodePng(const TMonoRaster& raster, uint32_t pixelsPerMetre) {
    if (raster.Empty()) throw Exception("An empty picture cannot be written as PNG");
    std::string png;
    png.reserve(static_cast<size_t>(raster.BytesPerLine) * raster.Height / 4 + 128);
    if (!WritePng(raster, pixelsPerMetre, &png)) throw Exception("Cannot encode the barcode picture as PNG");
    return png;
}

// P4 is binary PBM: a text header of width and height, then the raster's bit rows as stored.
std::string EncodePbm(const TMonoRaster& raster) {
    std::string pbm =
        "P4\n" + std::to_string(raster.Width) + " " + std::to_string(raster.Height) + "\n";
    pbm.append(reinterpret_cast<const char*>(raster.Bits.data()), raster.Bits.size());
    return pbm;
}

std::string EncodeSvg(const TSymbolDrawing& drawing, int32_t dotSize,
                      std::optional<double> moduleMillimetres) {
    const std::string columns = std::to_string(drawing.Width);
    const std::string lines = std::to_string(drawing.Height);
    std::string width, height;
    if (moduleMillimetres) {
        // With a module size the picture states its physical size: 25 modules of 0.5 mm give
        // "12.5mm".
        width = Millimetres(drawing.Width * *moduleMillimetres);
        height = Millimetres(drawing.Height * *moduleMillimetres);
    } else {
        // Otherwise the size is in user units, dotSize per module, computed in 64 bits.
        width = std::to_string(int64_t{drawing.Width} * dotSize);
        height = std::to_string(int64_t{drawing.Height} * dotSize);
    }
    std::string path;
    path.reserve(drawing.Ink.size() * 24);
    for (const TModuleRect& r : drawing.Ink) {
        const std::string w = std::to_string(r.Width);
        // Each ink rectangle is a closed subpath in module units: "M2 3h4v1h-4z" for X 2, Y 3,
        // width 4, height 1.
        path += "M" + std::to_string(r.X) + " " + std::to_string(r.Y) + "h" + w + "v" +
                std::to_string(r.Height) + "h-" + w + "z";
    }
    const std::string_view ground = drawing.DarkGround ? "#000000" : "#FFFFFF";
    const std::string_view ink = drawing.DarkGround ? "#FFFFFF" : "#000000";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           width + "\" height=\"" + height + "\" viewBox=\"0 0 " + columns + " " + lines +
           "\" shape-rendering=\"crispEdges\">\n"
           "<rect width=\"" +
           columns + "\" height=\"" + lines + "\" fill=\"" + std::string(ground) +
           "\"/>\n"
           "<path fill=\"" +
           std::string(ink) + "\" d=\"" + path +
           "\"/>\n"
           "</svg>\n";
}
