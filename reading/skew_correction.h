// A symbol turned a little on a scan: zxing 1.4 follows rows two modules high
// only a short way across a turned symbol, so a wide one turned by a feeder's
// 1.5 degrees is not read. The turn shows in the symbol's start patterns,
// which stack along its left edge; the band of the page that holds them is
// turned back and read again.
#pragma once

#include "gray_page.h"
#include "page_point.h"

#include <cstdint>
#include <optional>

// A turn about a point of the page, and the rows of the page it covers.
struct TDeskew {
    double Sin = 0;
    double Cos = 1;
    double CenterX = 0;
    double CenterY = 0;
    int32_t Top = 0;    // the band of page rows that is turned back
    int32_t Bottom = 0; // one past its last row
};

// The turn of the symbol whose start patterns line up best on the page;
// none when no such line is found or it is next to upright.
std::optional<TDeskew> FindSkewedSymbol(const TGrayPage& page);

// The band of the page turned back: the symbol's rows level.
TGrayPage DeskewedBand(const TGrayPage& page, const TDeskew& deskew);

// Where a point of the turned band lies on the page.
TPoint PagePoint(const TDeskew& deskew, TPoint bandPoint);
