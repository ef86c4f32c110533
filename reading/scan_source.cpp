#include "scan_source.h"

#include "exception.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

std::string PixelCount(int64_t pixels) {
    if (pixels >= 1'000'000 && pixels % 1'000'000 == 0)
        return std::to_string(pixels / 1'000'000) + " megapixels";
    return std::to_string(pixels) + " pixels";
}

} // namespace

void FailToRead(const TScanSource& source, int32_t page, std::string_view reason) {
    std::string message = "Cannot read ";
    if (page > 0) message += "page " + std::to_string(page) + " of ";
    message.append("\"").append(source.Name).append("\": ").append(reason);
    if (message.back() != '.') message += '.';
    throw Exception(message);
}

void CheckPageSize(const TScanSource& source, int32_t page, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) FailToRead(source, page, "the page has no pixels");
    // Each side is checked first so that the product cannot overflow.
    const int64_t limit = source.Limits.MaxPagePixels;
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
