// The symbol's picture files: PNG and PBM from the raster, SVG from the
// drawing (rectangles, exact at any scale; the metafile is emf_picture.h).
#pragma once

#include "symbol_drawing.h"
#include "symbol_raster.h"

#include <cstdint>
#include <optional>
#include <string>

// 96 dots per inch, as pictures are placed unless a size is asked for.
inline constexpr uint32_t PixelsPerMetre96 = 3780;

// A 1-bit PNG with a white and a black palette entry, marked with its
// resolution. Throws Exception when it cannot be made.
std::string EncodePng(const TMonoRaster& raster, uint32_t pixelsPerMetre = PixelsPerMetre96);

// Binary PBM (P4), whose lines are laid out as the raster's.
std::string EncodePbm(const TMonoRaster& raster);

// One path of the drawing's rectangles on its ground, one SVG unit a module
// width. Its width and height give the size: each module `moduleMillimetres`
// wide when given, otherwise `dotSize` pixels (CSS pixels, 1/96 inch).
std::string EncodeSvg(const TSymbolDrawing& drawing, int32_t dotSize,
                      std::optional<double> moduleMillimetres = std::nullopt);
