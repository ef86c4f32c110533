// The format of a scan file, told by its first bytes, whatever its name.
#pragma once

#include <cstddef>
#include <string_view>

enum class EScanFormat { Png, Jpeg, Tiff, Pdf, Unknown };

// PDF readers accept a header anywhere in the first kilobyte, after junk
// that some producers put in front.
constexpr size_t PdfHeaderWindow = 1024;

EScanFormat FormatOf(std::string_view bytes);

// Whether a file starting with `head` (its first PdfHeaderWindow bytes, or
// all of a shorter file) is of a format with pages: TIFF or PDF.
bool MayHoldManyPages(std::string_view head);
