#include "scan_pages.h"

#include "jpeg_pages.h"
#include "pdf_pages.h"
#include "png_pages.h"
#include "scan_source.h"
#include "tiff_pages.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace {

enum class EScanFormat { Png, Jpeg, Tiff, Pdf, Unknown };

// PDF readers accept a header anywhere in the first kilobyte, after junk
// that some producers put in front.
constexpr size_t PdfHeaderWindow = 1024;

EScanFormat FormatOf(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"sv)) return EScanFormat::Png;
    if (bytes.starts_with("\xff\xd8\xff"sv)) return EScanFormat::Jpeg;
    // Classic and big TIFF, in either byte order.
    for (const std::string_view magic : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
        if (bytes.starts_with(magic)) return EScanFormat::Tiff;
    if (bytes.substr(0, PdfHeaderWindow).find("%PDF-") != std::string_view::npos)
        return EScanFormat::Pdf;
    return EScanFormat::Unknown;
}

std::string ByteCount(uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

[[noreturn]] void FailTooLarge(const TScanSource& source) {
    FailToRead(source, 0,
               "the file is larger than the limit of " + ByteCount(source.Limits.MaxFileBytes));
}

std::string NameOf(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

void ReadScanPages(std::string_view bytes, std::string_view name, const TScanLimits& limits,
                   const TScanPageHandler& onPage) {
    const TScanSource source{bytes, name, limits};
    if (bytes.empty()) FailToRead(source, 0, "the file is empty");
    if (bytes.size() > limits.MaxFileBytes) FailTooLarge(source);
    switch (FormatOf(bytes)) {
    case EScanFormat::Png:
        return ReadPngPage(source, onPage);
    case EScanFormat::Jpeg:
        return ReadJpegPage(source, onPage);
    case EScanFormat::Tiff:
        return ReadTiffPages(source, onPage);
    case EScanFormat::Pdf:
        return ReadPdfPages(source, onPage);
    case EScanFormat::Unknown:
        break;
    }
    FailToRead(source, 0, "it is not a PNG, JPEG, TIFF or PDF file");
}

void ReadScanFile(const std::filesystem::path& path, const TScanLimits& limits,
                  const TScanPageHandler& onPage) {
    const std::string name = NameOf(path);
    const TScanSource source{{}, name, limits};
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) FailToRead(source, 0, "it is a folder");
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > limits.MaxFileBytes) FailTooLarge(source);

    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        FailToRead(source, 0,
                   errno != 0 ? std::generic_category().message(errno) : "it cannot be opened");
    // In pieces, up to a byte past the limit: a file that grows while it is
    // read, or a pipe, is held to the limit too.
    const size_t piece =
        static_cast<size_t>(std::min<uint64_t>(uint64_t{1} << 20, limits.MaxFileBytes)) + 1;
    std::string bytes;
    if (!error) bytes.reserve(static_cast<size_t>(size) + 1);
    for (;;) {
        const size_t before = bytes.size();
        bytes.resize(before + piece);
        in.read(bytes.data() + before, static_cast<std::streamsize>(piece));
        bytes.resize(before + static_cast<size_t>(in.gcount()));
        if (bytes.size() > limits.MaxFileBytes) FailTooLarge(source);
        if (!in) break;
    }
    if (in.bad()) FailToRead(source, 0, "it cannot be read");
    ReadScanPages(bytes, name, limits, onPage);
}
