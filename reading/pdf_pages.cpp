#include "pdf_pages.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr double PointsPerInch = 72;

// A PDF ends with %%EOF, which readers look for in its last kilobyte. A file
// without it was cut off, and poppler would rebuild what is left and render
// the pages it lost blank.
constexpr size_t EndMarkerWindow = 1024;

bool HasEndMarker(std::string_view bytes) {
    return bytes.substr(bytes.size() - std::min(bytes.size(), EndMarkerWindow)).find("%%EOF") !=
           std::string_view::npos;
}

void Discard(const std::string&, void*) {}

// poppler writes every complaint about a file to standard error; what
// matters reaches the caller as an exception.
void SilencePoppler() {
    static const bool silenced = (poppler::set_debug_error_function(Discard, nullptr), true);
    (void)silenced;
}

TGrayPage RenderPage(const TScanSource& source, const poppler::document& document, int32_t page) {
    const std::unique_ptr<poppler::page> pdfPage(document.create_page(page - 1));
    if (!pdfPage) FailToRead(source, page, "the page is damaged");
    // The rendered size, checked before poppler allocates it.
    const poppler::rectf box = pdfPage->page_rect(poppler::crop_box);
    const double scale = source.Limits.PdfDotsPerInch / PointsPerInch;
    const double width = std::ceil(std::abs(box.width()) * scale);
    const double height = std::ceil(std::abs(box.height()) * scale);
    // Clamped so that a huge or broken box converts; the check refuses it.
    const double most = static_cast<double>(source.Limits.MaxPagePixels) + 1;
    CheckPageSize(source, page, static_cast<int64_t>(std::isnan(width) ? 0 : std::min(width, most)),
                  static_cast<int64_t>(std::isnan(height) ? 0 : std::min(height, most)));

    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    // As a scanner sees paper: a module edge that falls inside a pixel greys
    // it. Without smoothing, vector symbols come out with modules a pixel too
    // wide or narrow at random, which the reader often cannot follow.
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    const poppler::image image = renderer.render_page(pdfPage.get(), source.Limits.PdfDotsPerInch,
                                                      source.Limits.PdfDotsPerInch);
    if (!image.is_valid() || image.format() != poppler::image::format_gray8)
        FailToRead(source, page, "the page cannot be rendered");
    // poppler rounds the size its own way: the page takes the rendered size.
    TGrayPage picture = AllocatePage(source, page, image.width(), image.height());
    for (int32_t y = 0; y < picture.Height; ++y)
        std::memcpy(picture.Pixels.data() + static_cast<size_t>(y) * picture.Width,
                    image.const_data() + static_cast<size_t>(y) * image.bytes_per_row(),
                    static_cast<size_t>(picture.Width));
    return picture;
}

} // namespace

void ReadPdfPages(const TScanSource& source, const TScanPageHandler& onPage) {
    SilencePoppler();
    // poppler counts the bytes in an int.
    if (source.Bytes.size() > size_t{std::numeric_limits<int>::max()})
        FailToRead(source, 0, "the PDF file is too large");
    if (!HasEndMarker(source.Bytes))
        FailToRead(source, 0, "the PDF data is damaged (the file ends early)");
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
        source.Bytes.data(), static_cast<int>(source.Bytes.size())));
    if (!document) FailToRead(source, 0, "the PDF data is damaged");
    if (document->is_locked()) FailToRead(source, 0, "it is protected by a password");
    const int32_t pages = document->pages();
    CheckPageCount(source, pages);
    for (int32_t page = source.FirstPage; page <= pages; page += source.PageStep) {
        BeginPage(source, page);
        if (!onPage(page, RenderPage(source, *document, page))) return;
    }
}
