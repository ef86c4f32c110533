// How much of a scan file is read: files come from outside, and a hostile
// one must not take the machine's memory or time.
#pragma once

#include <cstdint>

// Besides the page itself (a byte a pixel), decoding takes at most: for a
// progressive JPEG, 6 bytes a pixel for its coefficients; for a TIFF page
// stored as one compressed strip, 4 bytes a pixel for its colours and the
// strip; for a PDF page, poppler's own picture of it, a byte a pixel.
struct TScanLimits {
    // 256 MiB: a PDF of a few hundred scanned pages.
    uint64_t MaxFileBytes = uint64_t{256} << 20;
    // 120 megapixels: an A3 page scanned at 600 dpi is 7016 x 9921, 70
    // megapixels.
    int64_t MaxPagePixels = 120'000'000;
    int32_t MaxPages = 2000;
    // PDF pages are rendered at this resolution: an A4 page is 2480 x 3508.
    int32_t PdfDotsPerInch = 300;
};
