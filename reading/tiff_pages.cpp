#include "tiff_pages.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pages are decoded in bands of whole strips or tiles, so that none is
// decoded twice, of at least this many rows.
constexpr uint32_t MinBandRows = 256;

// libtiff's largest single allocation: a strip of a whole page at four bytes
// a pixel (a page of one compressed strip), and a floor for its tables.
constexpr int64_t StripBytesPerPixel = 4;
constexpr int64_t TableBytes = int64_t{16} << 20;

// The file as libtiff reads it, and libtiff's first complaint since Clear().
struct TTiffStream {
    std::string_view Bytes;
    std::string_view Name;
    uint64_t Position = 0;
    char Error[256] = {};
    // libtiff refused an allocation above the limit, or the system did.
    bool OverMemory = false;

    void Clear() {
        Error[0] = '\0';
        OverMemory = false;
    }
    // Without the file name that libtiff puts in front: the message names it.
    std::string Reason(std::string_view what) const {
        std::string_view error(Error);
        if (error.starts_with(Name) && error.substr(Name.size()).starts_with(": "))
            error.remove_prefix(Name.size() + 2);
        std::string reason(what);
        if (!error.empty()) reason.append(" (").append(error).append(")");
        return reason;
    }
    std::string Fault(const TScanLimits& limits) const {
        return OverMemory ? MemoryReason(limits) : Reason("the TIFF data is damaged");
    }
};

TTiffStream& StreamOf(thandle_t handle) {
    return *static_cast<TTiffStream*>(handle);
}

tmsize_t ReadBytes(thandle_t handle, void* buffer, tmsize_t size) {
    TTiffStream& stream = StreamOf(handle);
    if (size <= 0 || stream.Position >= stream.Bytes.size()) return 0;
    const uint64_t count =
        std::min<uint64_t>(static_cast<uint64_t>(size), stream.Bytes.size() - stream.Position);
    std::memcpy(buffer, stream.Bytes.data() + stream.Position, count);
    stream.Position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

// Offsets wrap as libtiff's unsigned arithmetic does; a position past the
// end reads nothing.
toff_t SeekTo(thandle_t handle, toff_t offset, int whence) {
    TTiffStream& stream = StreamOf(handle);
    const uint64_t base = whence == SEEK_CUR   ? stream.Position
                          : whence == SEEK_END ? stream.Bytes.size()
                                               : 0;
    stream.Position = base + offset;
    return stream.Position;
}

int CloseNothing(thandle_t) {
    return 0;
}
toff_t SizeOf(thandle_t handle) {
    return StreamOf(handle).Bytes.size();
}
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

bool IsMemoryError(std::string_view format) {
    return format.find("byte limit defined in open options") != std::string_view::npos ||
           format.starts_with("Out of memory") || format.starts_with("Cannot allocate");
}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    TTiffStream& stream = *static_cast<TTiffStream*>(user);
    if (stream.Error[0] != '\0') return 1;
    stream.OverMemory = IsMemoryError(format);
    std::vsnprintf(stream.Error, sizeof stream.Error, format, arguments);
    // A strip is read whole before its first row, at "scanline" (uint32)-1;
    // our stream gives less than asked only at the file's end.
    unsigned long got = 0, expected = 0;
    if (std::sscanf(stream.Error, "Read error at scanline %*u; got %lu bytes, expected %lu", &got,
                    &expected) == 2)
        std::snprintf(stream.Error, sizeof stream.Error,
                      "the file ends within the page's data: %lu of %lu bytes", got, expected);
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Whole strips or tiles as long as the band's colours take at most `most`
// rows: a page stored as one strip is otherwise decoded in a band of its
// full height, four bytes a pixel.
uint32_t BandRows(TIFF* tiff, uint32_t height, uint32_t most) {
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    most = std::max(most, MinBandRows);
    if (unit == 0 || unit >= height) return std::min(height, most);
    uint64_t rows = (uint64_t{MinBandRows} + unit - 1) / unit * unit;
    if (rows > most) rows = std::max<uint64_t>(unit, most / unit * unit);
    return static_cast<uint32_t>(std::min<uint64_t>(rows, height));
}

bool StartsAtTheBottom(uint16_t orientation) {
    return orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_BOTRIGHT ||
           orientation == ORIENTATION_LEFTBOT || orientation == ORIENTATION_RIGHTBOT;
}

// libtiff's colours are premultiplied by alpha: what alpha leaves out is white.
void RgbaToGray(const uint32_t* rgba, uint8_t* gray, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t pixel = rgba[x];
        const unsigned shown = GrayOf(TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel));
        gray[x] = static_cast<uint8_t>(std::min(255u, shown + 255u - TIFFGetA(pixel)));
    }
}

TGrayPage ReadPage(const TScanSource& source, TTiffStream& stream, TIFF* tiff, int32_t page) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TGrayPage picture = AllocatePage(source, page, width, height);

    char refusal[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff, refusal) || !TIFFRGBAImageBegin(&image, tiff, 1, refusal))
        FailToRead(source, page,
                   stream.OverMemory
                       ? MemoryReason(source.Limits)
                       : std::string("the TIFF page cannot be decoded (") + refusal + ")");
    const std::unique_ptr<TIFFRGBAImage, decltype(&TIFFRGBAImageEnd)> end(&image, TIFFRGBAImageEnd);
    // Each band comes top row first; a page stored from the bottom comes
    // band by band from the bottom.
    image.req_orientation = ORIENTATION_TOPLEFT;
    const bool fromTheBottom = StartsAtTheBottom(image.orientation);
    // Half of what the decoder may take: libtiff's strip buffers take the rest.
    const int64_t bandBytes = DecoderBudget(source, picture.Width * int64_t{picture.Height}) / 2;
    const uint32_t band = BandRows(
        tiff, height,
        static_cast<uint32_t>(std::min<int64_t>(bandBytes / (int64_t{width} * 4), height)));
    std::vector<uint32_t> rgba(size_t{width} * band);
    for (uint32_t top = 0; top < height; top += band) {
        const uint32_t rows = std::min(band, height - top);
        image.row_offset = static_cast<int>(top);
        if (!TIFFRGBAImageGet(&image, rgba.data(), width, rows))
            FailToRead(source, page, stream.Fault(source.Limits));
        const uint32_t first = fromTheBottom ? height - top - rows : top;
        for (uint32_t row = 0; row < rows; ++row)
            RgbaToGray(rgba.data() + size_t{row} * width,
                       picture.Pixels.data() + size_t{first + row} * width, picture.Width);
    }
    return picture;
}

} // namespace

void ReadTiffPages(const TScanSource& source, const TScanPageHandler& onPage) {
    TTiffStream stream{source.Bytes, source.Name};
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    const int64_t mostPixels =
        (std::numeric_limits<tmsize_t>::max() - TableBytes) / StripBytesPerPixel;
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options.get(),
        std::max<int64_t>(TableBytes,
                          std::min(TableBytes + std::min(source.Limits.MaxPagePixels, mostPixels) *
                                                    StripBytesPerPixel,
                                   DecoderBudget(source, source.Limits.MaxPagePixels))));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // "m": read through the stream, never a mapping of the caller's bytes.
    const std::string name(source.Name);
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
        TIFFClientOpenExt(name.c_str(), "rm", &stream, ReadBytes, RefuseWrite, SeekTo, CloseNothing,
                          SizeOf, MapNothing, UnmapNothing, options.get()),
        TIFFClose);
    if (!tiff) FailToRead(source, 0, stream.Fault(source.Limits));
    // The count stops at a broken link as well as at the end, so the pages
    // are then walked by their links: a page that is linked but cannot be
    // read is a fault, not the end of the file.
    CheckPageCount(source, TIFFNumberOfDirectories(tiff.get()));
    for (int32_t page = 1;; ++page) {
        stream.Clear();
        const bool read = IsPageToRead(source, page);
        if (read) BeginPage(source, page);
        if (page > 1 && !TIFFReadDirectory(tiff.get()))
            FailToRead(source, page, stream.Fault(source.Limits));
        if (read && !onPage(page, ReadPage(source, stream, tiff.get(), page)))
            return;
        if (TIFFLastDirectory(tiff.get())) return;
    }
}
