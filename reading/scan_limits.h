// How much of a scan file is read: files come from outside, and a hostile
// one must not take the machine's memory or time.
#pragma once

#include <cstdint>

// Besides the page itself (a byte a pixel), decoding takes at most: for a
// progressive JPEG, 6 bytes a pixel for its coefficients; for a TIFF page
// stored as one compressed strip, 4 bytes a pixel for its colours and the
// strip; for a PDF page, poppler's own picture of it, a byte a pixel. The
// decoders are held within ReaderBytes, so a page that would need more is
// refused by its size, not by the system.
struct TScanLimits {
    // 256 MiB: a PDF of a few hundred scanned pages.
    uint64_t MaxFileBytes = uint64_t{256} << 20;
    // 120 megapixels: an A3 page scanned at 600 dpi is 7016 x 9921, 70
    // megapixels.
    int64_t MaxPagePixels = 120'000'000;
    int32_t MaxPages = 2000;
    // PDF pages are rendered at this resolution: an A4 page is 2480 x 3508.
    int32_t PdfDotsPerInch = 300;
    // The address space of the page reader's process, the mapped file
    // included: the most memory reading one file may take.
    uint64_t ReaderBytes = uint64_t{512} << 20;
    // Wall-clock time for a page (rendered and searched for symbols) and for
    // a whole file. An A4 page takes about a second, an A3 page at 600 dpi a
    // few; a page that takes longer was made to.
    int32_t PageSeconds = 30;
    int32_t FileSeconds = 600;
};
