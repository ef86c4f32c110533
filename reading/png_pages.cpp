/*
 * Decodes a PNG held in memory into one gray page through libpng. Its read callback takes bytes
 * from the source, and its error callback records the message and jumps back. ReadHeader and then
 * ReadRows run in that order on one TPngReader, which owns libpng's structures. The page is sized
 * from the header before any row is read, and a libpng error becomes the caller's exception
 * carrying libpng's message.
 */
#include "png_pages.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct TPngReader {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::string_view Bytes;
    size_t Position = 0;
    // Stays "out of memory" when libpng's structures cannot be created, since no error callback
    // runs then; otherwise it holds libpng's message, cut to fit.
    char Error[200] = "out of memory";

    explicit TPngReader(std::string_view bytes) : Bytes(bytes) {}
    TPngReader(const TPngReader&) = delete;
    TPngReader& operator=(const TPngReader&) = delete;
    ~TPngReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

TPngReader& ReaderOf(png_structp png) {
    return *static_cast<TPngReader*>(png_get_error_ptr(png));
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    std::snprintf(ReaderOf(png).Error, sizeof ReaderOf(png).Error, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, size_t length) {
    TPngReader& reader = ReaderOf(png);
    // Position never passes the size, so the subtraction cannot wrap; a request beyond the end
    // reports an error, which jumps out instead of returning.
    if (length > reader.Bytes.size() - reader.Position) png_error(png, "the file ends early");
    std::memcpy(data, reader.Bytes.data() + reader.Position, length);
    reader.Position += length;
}

// The two steps below are kept free of objects with destructors: libpng
// reports errors by longjmp.
bool ReadHeader(TPngReader& reader) {
    reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, IgnoreWarning);
    if (!reader.Png) return false;
    reader.Info = png_create_info_struct(reader.Png);
    if (!reader.Info) return false;
    if (setjmp(png_jmpbuf(reader.Png))) return false;
    png_set_read_fn(reader.Png, &reader, ReadBytes);
    png_read_info(reader.Png, reader.Info);
    return true;
}

// Samples are taken as they are stored, as a viewer without colour
// management shows them: 16-bit gray 0x8080 is 128, not linear light, and
// a declared gamma is not applied.
bool ReadRows(TPngReader& reader, TGrayPage& picture) {
    png_structp png = reader.Png;
    png_infop info = reader.Info;
    if (setjmp(png_jmpbuf(png))) return false;
    // Palettes, gray below 8 bits and transparency become full samples, and 16-bit samples are
    // scaled to 8, so each pixel ends as one gray byte.
    png_set_expand(png);
    png_set_scale_16(png);
    if (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR)
        png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, -1, -1);
    // In the samples' final form: 8-bit gray.
    png_color_16 white{0, 255, 255, 255, 255};
    png_set_background_fixed(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the conversions a row must be exactly one byte a pixel, or it would not fit the page's
    // rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(picture.Width))
        png_error(png, "the pixels do not convert to gray");
    // An interlaced file is read in several passes over the same rows, each filling in its own
    // pixels; a plain file has one pass.
    for (int pass = 0; pass < passes; ++pass)
        for (int32_t y = 0; y < picture.Height; ++y)
            png_read_row(png, picture.Pixels.data() + static_cast<size_t>(y) * picture.Width,
                         nullptr);
    return true;
}

} // namespace

void ReadPngPage(const TScanSource& source, const TScanPageHandler& onPage) {
    // A PNG has only page 1, so a later first page yields no page at all.
    if (source.FirstPage > 1) return;
    BeginPage(source, 1);
    TPngReader reader(source.Bytes);
    if (!ReadHeader(reader))
        FailToRead(source, 0, std::string("the PNG data is damaged (") + reader.Error + ")");
    TGrayPage picture = AllocatePage(source, 0, png_get_image_width(reader.Png, reader.Info),
                                     png_get_image_height(reader.Png, reader.Info));
    if (!ReadRows(reader, picture))
        FailToRead(source, 0, std::string("the PNG data is damaged (") + reader.Error + ")");
    onPage(1, picture);
}
