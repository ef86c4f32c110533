// Where a symbol lies on its page, small enough to keep for every row: the
// reader of the list sees which print on which sheet a row came from.
#pragma once

#include "gray_page.h"
#include "page_point.h"

#include <QImage>
#include <QSize>

#include <array>

// The thumbnail fits in this box; a smaller cut is not enlarged.
inline constexpr QSize ThumbnailBounds{360, 220};

// The page cut around the corners (CutAroundSymbol), scaled down into
// ThumbnailBounds, the symbol outlined in red. Empty for a page without
// pixels. A cut and its corners give the thumbnail of the page they came from.
QImage SymbolThumbnail(const TGrayPage& page, const std::array<TPoint, 4>& corners);
