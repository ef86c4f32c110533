#include "jpeg_pages.h"

// jpeglib.h uses FILE without including its header.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <limits>
#include <string>
#include <vector>

namespace {

// A progressive file has a few dozen scans, each a pass over the whole
// image; a hostile one has millions, which would take hours.
constexpr int MaxScans = 1000;

// A progressive file is held as coefficients, two bytes a sample: six bytes
// a pixel covers full-resolution colour, and the rest of the decoder's
// memory is small.
constexpr int64_t CoefficientBytesPerPixel = 6;
constexpr int64_t DecoderBytes = int64_t{16} << 20;

// Standard layout, the library's manager first: libjpeg hands back only it.
struct TJpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Reason[JMSG_LENGTH_MAX + 64];
    // Without a backing store, going over the memory limit is this error.
    bool OverMemory = false;
};

TJpegErrors& ErrorsOf(j_common_ptr info) {
    return *reinterpret_cast<TJpegErrors*>(info->err);
}

[[noreturn]] void Fail(j_common_ptr info) {
    TJpegErrors& errors = ErrorsOf(info);
    errors.OverMemory =
        info->err->msg_code == JERR_NO_BACKING_STORE || info->err->msg_code == JERR_OUT_OF_MEMORY;
    {
        char message[JMSG_LENGTH_MAX];
        info->err->format_message(info, message);
        std::snprintf(errors.Reason, sizeof errors.Reason, "the JPEG data is damaged (%s)",
                      message);
    }
    std::longjmp(errors.Jump, 1);
}

// Damaged data is concealed and warned about, and the symbol finder judges
// the picture; a file that ends early has lost part of the page.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) Fail(info);
}

void Silent(j_common_ptr) {}

void OnProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= MaxScans) return;
    TJpegErrors& errors = ErrorsOf(info);
    std::snprintf(errors.Reason, sizeof errors.Reason,
                  "the JPEG data is damaged (more than %d scans)", MaxScans);
    std::longjmp(errors.Jump, 1);
}

struct TJpegDecoder {
    jpeg_decompress_struct Info{};
    TJpegErrors Errors{};
    jpeg_progress_mgr Progress{};
    bool Created = false;

    TJpegDecoder() = default;
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;
    ~TJpegDecoder() {
        if (Created) jpeg_destroy_decompress(&Info);
    }
};

// The two steps below are kept free of objects with destructors: libjpeg
// reports errors by longjmp.
bool ReadHeader(TJpegDecoder& jpeg, std::string_view bytes, long memoryLimit) {
    jpeg.Info.err = jpeg_std_error(&jpeg.Errors.Manager);
    jpeg.Errors.Manager.error_exit = Fail;
    jpeg.Errors.Manager.emit_message = OnMessage;
    jpeg.Errors.Manager.output_message = Silent;
    if (setjmp(jpeg.Errors.Jump)) return false;
    jpeg_create_decompress(&jpeg.Info);
    jpeg.Created = true;
    jpeg.Info.mem->max_memory_to_use = memoryLimit;
    jpeg.Progress.progress_monitor = OnProgress;
    jpeg.Info.progress = &jpeg.Progress;
    jpeg_mem_src(&jpeg.Info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg.Info, TRUE);
    return true;
}

// Adobe's files, nearly all CMYK JPEGs, store the values inverted: 255 no ink.
void CmykToGray(const uint8_t* cmyk, uint8_t* gray, int32_t width, bool inverted) {
    for (int32_t x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        gray[x] = GrayOf(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool ReadLines(TJpegDecoder& jpeg, TGrayPage& picture, uint8_t* cmykLine) {
    if (setjmp(jpeg.Errors.Jump)) return false;
    jpeg_start_decompress(&jpeg.Info);
    while (jpeg.Info.output_scanline < jpeg.Info.output_height) {
        uint8_t* line = picture.Pixels.data() + size_t{jpeg.Info.output_scanline} * picture.Width;
        JSAMPROW row = cmykLine ? cmykLine : line;
        jpeg_read_scanlines(&jpeg.Info, &row, 1);
        if (cmykLine) CmykToGray(cmykLine, line, picture.Width, jpeg.Info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&jpeg.Info);
    return true;
}

} // namespace

void ReadJpegPage(const TScanSource& source, const TScanPageHandler& onPage) {
    if (source.FirstPage > 1) return;
    BeginPage(source, 1);
    TJpegDecoder jpeg;
    const int64_t mostPixels =
        (std::numeric_limits<long>::max() - DecoderBytes) / CoefficientBytesPerPixel;
    const long memoryLimit =
        static_cast<long>(DecoderBytes + std::min(source.Limits.MaxPagePixels, mostPixels) *
                                             CoefficientBytesPerPixel);
    if (!ReadHeader(jpeg, source.Bytes, memoryLimit))
        FailToRead(source, 0,
                   jpeg.Errors.OverMemory ? MemoryReason(source.Limits) : jpeg.Errors.Reason);
    TGrayPage picture = AllocatePage(source, 0, jpeg.Info.image_width, jpeg.Info.image_height);
    jpeg.Info.mem->max_memory_to_use = static_cast<long>(
        std::min<int64_t>(memoryLimit, DecoderBudget(source, std::ssize(picture.Pixels))));
    const bool cmyk =
        jpeg.Info.jpeg_color_space == JCS_CMYK || jpeg.Info.jpeg_color_space == JCS_YCCK;
    jpeg.Info.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    std::vector<uint8_t> cmykLine(cmyk ? size_t{4} * picture.Width : 0);
    if (!ReadLines(jpeg, picture, cmyk ? cmykLine.data() : nullptr))
        FailToRead(source, 0,
                   jpeg.Errors.OverMemory ? MemoryReason(source.Limits) : jpeg.Errors.Reason);
    onPage(1, picture);
}
