// The symbol's picture files: PNG and PBM from the raster, SVG from the
// modules (rectangles, exact at any scale).
#pragma once

#include "symbol_modules.h"
#include "symbol_raster.h"

#include <string>

// A 1-bit PNG with a white and a black palette entry, marked 96 dots per
// inch. Throws Exception when it cannot be made.
std::string EncodePng(const TMonoRaster& raster);

// Binary PBM (P4), whose lines are laid out as the raster's.
std::string EncodePbm(const TMonoRaster& raster);

// One path of rectangles, a rectangle per run of like modules in a row, on a
// background of the quiet zone's colour, one SVG unit a pixel of the layout.
std::string EncodeSvg(const TSymbolModules& symbol, const TPictureLayout& layout);
