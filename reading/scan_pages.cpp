/*
 * Checks a scan file's bytes against the limits, picks a decoder by format and hands it a
 * TScanSource carrying the name, limits and page choices. ReadScanFile first reads the file,
 * turning faults in opening it into the same kind of message.
 */
#include "scan_pages.h"

#include "file_error.h"
#include "jpeg_pages.h"
#include "pdf_pages.h"
#include "png_pages.h"
#include "scan_format.h"
#include "scan_source.h"
#include "tiff_pages.h"
#include "untrusted_file.h"

#include <string>
#include <system_error>
#include <variant>


void ReadScanPages(std::string_view bytes, std::string_view name, const TScanLimits& limits,
                   const TScanPageHandler& onPage, int32_t firstPage,
                   const TPageBeginHandler& onPageBegin, int32_t pageStep) {
    // The source holds onPageBegin by address, so it lives only for this call.
    const TScanSource source{bytes, name, limits, firstPage, &onPageBegin, pageStep};
    if (bytes.empty()) FailToRead(source, 0, "the file is empty");
    // Bytes handed in directly are checked here too; ReadScanFile already caps what it reads.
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
    // Without bytes: this source only names the file in messages about opening it.
    const TScanSource source{{}, name, limits};
    const std::variant<std::string, TUntrustedFileFault> read =
        TryReadUntrustedFile(path, limits.MaxFileBytes);
    if (const auto* fault = std::get_if<TUntrustedFileFault>(&read)) FailToOpen(source, *fault);
    const std::string& bytes = std::get<std::string>(read);
    ReadScanPages(bytes, name, limits, onPage);
}
