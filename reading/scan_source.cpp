/*
 * Helpers shared by the page decoders: messages and exceptions naming the file and page, the
 * checks refusing a page or file above the limits, the memory left to a decoder and the
 * announcement of a page. Every failure goes through FailToRead, so each message reads "Cannot
 * read ...: reason.".
 */
#include "scan_source.h"

#include "exception.h"
#include "file_error.h"

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>

namespace {

// The page reader's code, libraries and the symbol finder's working copies
// beside the decoder's.
constexpr int64_t ProgramBytes = int64_t{64} << 20;

std::string PixelCount(int64_t pixels) {
    // Only whole millions read as megapixels: 120000000 gives "120 megapixels", 1500000 gives
    // "1500000 pixels".
    if (pixels >= 1'000'000 && pixels % 1'000'000 == 0)
        return std::to_string(pixels / 1'000'000) + " megapixels";
    return std::to_string(pixels) + " pixels";
}

} // namespace

std::string ReadFaultMessage(std::string_view name, int32_t page, std::string_view reason) {
    std::string message = "Cannot read ";
    // Page 0 stands for the whole file and leaves the page out.
    if (page > 0) message += "page " + std::to_string(page) + " of ";
    message.append("\"").append(name).append("\": ").append(reason);
    // The message is never empty here; a reason already ending in a period gets no second one.
    if (message.back() != '.') message += '.';
    return message;
}

void FailToRead(const TScanSource& source, int32_t page, std::string_view reason) {
    throw Exception(ReadFaultMessage(source.Name, page, reason));
}

void CheckPageSize(const TScanSource& source, int32_t page, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) FailToRead(source, page, "the page has no pixels");
    // Each side is checked first so that the product cannot overflow.
    const int64_t limit = source.Limits.MaxPagePixels;
    // Each side must also fit a page's int32 fields, and two sides below 2^31 keep the product
    // within int64. With 120 megapixels, 20000 x 10000 is refused by the product.
    const int64_t side = std::min<int64_t>(limit, std::numeric_limits<int32_t>::max());
    if (width > side || height > side || width * height > limit)
        FailToRead(source, page,
                   "the page is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, more than the limit of " + PixelCount(limit));
}

TGrayPage AllocatePage(const TScanSource& source, int32_t page, int64_t width, int64_t height) {
    CheckPageSize(source, page, width, height);
    TGrayPage picture;
    picture.Width = static_cast<int32_t>(width);
    picture.Height = static_cast<int32_t>(height);
    picture.Pixels.resize(static_cast<size_t>(width * height));
    return picture;
}

void CheckPageCount(const TScanSource& source, int64_t pages) {
    if (pages <= 0) FailToRead(source, 0, "it has no pages");
    if (pages > source.Limits.MaxPages)
        FailToRead(source, 0,
                   "it has " + std::to_string(pages) + " pages, more than the limit of " +
                       std::to_string(source.Limits.MaxPages));
}

int64_t DecoderBudget(const TScanSource& source, int64_t pagePixels) {
    const int64_t total = static_cast<int64_t>(
        std::min<uint64_t>(source.Limits.ReaderBytes, std::numeric_limits<int64_t>::max()));
    // What remains of ReaderBytes once the file, the page and ProgramBytes are taken, never below
    // zero: 512 MiB less a 10 MiB file, an A4 page at 300 dpi (8,699,840 bytes) and 64 MiB leaves
    // 450,576,448 bytes.
    return std::max<int64_t>(0, total - static_cast<int64_t>(source.Bytes.size()) - pagePixels -
                                    ProgramBytes);
}

std::string MemoryReason(const TScanLimits& limits) {
    return "the page needs more memory than the limit of " +
           ByteSizeText(static_cast<size_t>(limits.ReaderBytes)) + " allows";
}

void BeginPage(const TScanSource& source, int32_t page) {
    // The handler may be absent or empty; either way no page is announced.
    if (source.OnPageBegin && *source.OnPageBegin) (*source.OnPageBegin)(page);
}

void FailTooLarge(const TScanSource& source) {
    FailToRead(source, 0,
               "the file is larger than the limit of " + ByteSizeText(source.Limits.MaxFileBytes));
}

void FailToOpen(const TScanSource& source, const TUntrustedFileFault& fault) {
    // Every case but CannotRead throws, so none falls through; CannotRead and any other value end
    // at the general message.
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
    // The path's UTF-8 bytes, copied as plain chars.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
