// The part of a page around a symbol, which the reading window keeps as a
// thumbnail: cut where the page is read, so that only it crosses from the
// page reader's process.
#pragma once

#include "gray_page.h"
#include "page_point.h"

#include <array>

struct TSymbolCut {
    TGrayPage Picture;
    // The symbol's corners in the cut's pixels.
    std::array<TPoint, 4> Corners;
};

// The page around the corners with a margin of a quarter of the symbol's
// smaller side (at least 4 pixels), within the page; empty when nothing of
// it is on the page. Cutting a cut again gives it unchanged.
TSymbolCut CutAroundSymbol(const TGrayPage& page, const std::array<TPoint, 4>& corners);
