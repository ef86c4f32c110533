#include "symbol_check.h"

#include "hex_text.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// White margin added around the picture, in its pixels: the reader wants a
// quiet zone, and the window's picture has none of its own.
constexpr int32_t Margin = 4;
// The reader misses some small symbols drawn one pixel a module with rows two
// pixels high (the window's picture): those are read again from a copy with
// every pixel a square of four, which holds the very same picture.
constexpr int32_t Zoom = 2;
constexpr int64_t MaxZoomedPixels = int64_t{16} << 20;

// The symbol's bytes read from the picture at `zoom` pixels a pixel; none
// when no symbol is found.
std::optional<std::string> Read(const TMonoRaster& picture, bool inverted, int32_t zoom) {
    // Grey levels, dark symbol on light, one byte a pixel.
    const int32_t width = (picture.Width + 2 * Margin) * zoom;
    const int32_t height = (picture.Height + 2 * Margin) * zoom;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    for (int32_t y = 0; y < picture.Height; ++y) {
        uint8_t* line = grey.data() + static_cast<size_t>((y + Margin) * zoom) * width;
        const uint8_t* bits = picture.Line(y);
        for (int32_t x = 0; x < picture.Width; ++x) {
            const bool set = ((bits[x / 8] >> (7 - x % 8)) & 1) != 0;
            if (set != inverted) std::fill_n(line + (x + Margin) * zoom, zoom, uint8_t{0});
        }
        for (int32_t copy = 1; copy < zoom; ++copy)
            std::copy_n(line, width, line + static_cast<size_t>(copy) * width);
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    // Our own picture: upright, black and white, nothing else on it.
    hints.setTryRotate(false);
    hints.setTryHarder(false);
    hints.setIsPure(true);
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    const ZXing::ImageView view(grey.data(), width, height, ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return std::string(result.bytes().begin(), result.bytes().end());
}

std::string Misread(std::string_view what) {
    return "The barcode was not handed out: its picture " + std::string(what) + ".";
}

} // namespace

void CheckSymbolReadsBack(const TMonoRaster& picture, std::string_view meant, bool inverted) {
    if (picture.Empty()) {
        if (meant.empty()) return;
        throw TSymbolMisread(Misread("is empty"));
    }
    std::optional<std::string> read = Read(picture, inverted, 1);
    const int64_t zoomed = int64_t{picture.Width} * picture.Height * Zoom * Zoom;
    if (!read && zoomed <= MaxZoomedPixels) read = Read(picture, inverted, Zoom);
    if (!read) throw TSymbolMisread(Misread("cannot be read back"));
    if (*read == meant) return;
    const auto [at, _] = std::mismatch(read->begin(), read->end(), meant.begin(), meant.end());
    const auto offset = static_cast<size_t>(at - read->begin());
    throw TSymbolMisread(Misread("reads back as other bytes (" + std::to_string(read->size()) +
                                 " bytes instead of " + std::to_string(meant.size()) +
                                 ", the first difference at byte " + std::to_string(offset) +
                                 ": " + ToHex(read->substr(offset, 8)) + ")"));
}
