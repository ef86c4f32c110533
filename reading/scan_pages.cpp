#include "scan_pages.h"

#include "file_error.h"
#include "jpeg_pages.h"
#include "pdf_pages.h"
#include "png_pages.h"
#include "scan_source.h"
#include "tiff_pages.h"
#include "untrusted_file.h"

#include <string>
#include <system_error>
#include <variant>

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

} // namespace

void FailTooLarge(const TScanSource& source) {
    FailToRead(source, 0,
               "the file is larger than the limit of " + ByteSizeText(source.Limits.MaxFileBytes));
}

void FailToOpen(const TScanSource& source, const TUntrustedFileFault& fault) {
    switch (fault.What) {
    case TUntrustedFileFault::EWhat::Folder:
        FailToRead(source, 0, "it is a folder");
    case TUntrustedFileFault::EWhat::NotRegular:
        FailToRead(source, 0, "it is not a regular file (a FIFO, a device or a socket)");
    case TUntrustedFileFault::EWhat::TooLarge:
        FailTooLarge(source);
    case TUntrustedFileFault::EWhat::CannotOpen:
        FailToRead(source, 0, std::generic_category().message(fault.Error));
    case TUntrustedFileFault::EWhat::CannotRead:
        break;
    }
    FailToRead(source, 0, "it cannot be read");
}

std::string ScanFileName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

void ReadScanPages(std::string_view bytes, std::string_view name, const TScanLimits& limits,
                   const TScanPageHandler& onPage, int32_t firstPage,
                   const TPageBeginHandler& onPageBegin) {
    const TScanSource source{bytes, name, limits, firstPage, &onPageBegin};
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
    const std::string name = ScanFileName(path);
    const TScanSource source{{}, name, limits};
    const std::variant<std::string, TUntrustedFileFault> read =
        TryReadUntrustedFile(path, limits.MaxFileBytes);
    if (const auto* fault = std::get_if<TUntrustedFileFault>(&read)) FailToOpen(source, *fault);
    const std::string& bytes = std::get<std::string>(read);
    ReadScanPages(bytes, name, limits, onPage);
}
