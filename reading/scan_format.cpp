/*
 * Tells a scan file's format from its leading signature bytes, checked in a fixed order;
 * MayHoldManyPages uses it to pick the formats with pages.
 */
#include "scan_format.h"

EScanFormat FormatOf(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"sv)) return EScanFormat::Png;
    if (bytes.starts_with("\xff\xd8\xff"sv)) return EScanFormat::Jpeg;
    // Classic and big TIFF, in either byte order.
    for (const std::string_view magic : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
        if (bytes.starts_with(magic)) return EScanFormat::Tiff;
    // Tried last, and searched for anywhere in the window, since junk may come before the header.
    if (bytes.substr(0, PdfHeaderWindow).find("%PDF-") != std::string_view::npos)
        return EScanFormat::Pdf;
    return EScanFormat::Unknown;
}

bool MayHoldManyPages(std::string_view head) {
    const EScanFormat format = FormatOf(head);
    return format == EScanFormat::Tiff || format == EScanFormat::Pdf;
}
