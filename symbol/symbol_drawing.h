// The symbol as rectangles: what the vector pictures (SVG, EMF) draw and what
// their self-check reads back. Coordinates are in module widths from the
// picture's top left corner, quiet zone included.
#pragma once

#include "symbol_modules.h"
#include "symbol_raster.h"

#include <cstdint>
#include <vector>

struct TModuleRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

struct TSymbolDrawing {
    int32_t Width = 0; // module widths, quiet zone included
    int32_t Height = 0;
    // An inverted symbol is drawn light on a dark ground: the rectangles are
    // then its spaces, and the ground is dark.
    bool DarkGround = false;
    // One rectangle per run of like modules in a row, a row high.
    std::vector<TModuleRect> Ink;
};

// The drawing of the symbol with rows `lineHeight` module widths high inside
// `quietZone` modules of ground on every side.
TSymbolDrawing DrawSymbol(const TSymbolModules& symbol, int32_t lineHeight, int32_t quietZone);

// The drawing at one pixel a module width, a set bit black: the picture that
// the vector formats describe, for reading it back.
TMonoRaster RasterizeDrawing(const TSymbolDrawing& drawing);
