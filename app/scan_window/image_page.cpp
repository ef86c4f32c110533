/*
 * Converts any QImage to the one-byte-per-pixel gray page the symbol finder reads, filled line by
 * line into a vector of Width × Height bytes.
 */
#include "image_page.h"

#include <QColor>

#include <algorithm>

namespace {

// A pixel's gray over white paper, its opacity weighing gray against white.
uint8_t OverWhite(QRgb pixel) {
    const int alpha = qAlpha(pixel);
    // Adding 127 before dividing rounds to the nearest gray: opaque black gives 0, fully
    // transparent gives 255, and black at alpha 128 gives (0 + 255 × 127 + 127) / 255 = 127.
    return static_cast<uint8_t>((qGray(pixel) * alpha + 255 * (255 - alpha) + 127) / 255);
}

} // namespace

TGrayPage GrayPageOf(const QImage& image) {
    TGrayPage page{image.width(), image.height(), {}};
    page.Pixels.resize(static_cast<size_t>(page.Width) * static_cast<size_t>(page.Height));
    const auto line = [&page](int y) {
        return page.Pixels.begin() + static_cast<ptrdiff_t>(y) * page.Width;
    };
    if (image.hasAlphaChannel()) {
        const QImage colour = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < colour.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
            std::transform(pixels, pixels + page.Width, line(y), OverWhite);
        }
    } else {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < gray.height(); ++y)
            std::copy_n(gray.constScanLine(y), page.Width, line(y));
    }
    return page;
}
