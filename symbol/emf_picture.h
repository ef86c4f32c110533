// The symbol as an enhanced metafile: filled rectangles at an exact physical
// size, which word processors place and print as vector paths.
#pragma once

#include "symbol_drawing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The metafile's device unit: a hundredth of a millimetre, the unit of its
// frame, so that device and frame coordinates are the same numbers.
inline constexpr double EmfUnitsPerMillimetre = 100;

// The drawing with each module `moduleMillimetres` wide (rows as the drawing
// gives them, in module widths), on its ground. Throws Exception when the
// picture would exceed the metafile's coordinates or a module is not a
// positive size.
std::string EncodeEmf(const TSymbolDrawing& drawing, double moduleMillimetres);

// A metafile's frame in hundredths of a millimetre, as its header states it;
// none when the bytes do not begin with a metafile header.
struct TEmfFrame {
    int32_t Width = 0;
    int32_t Height = 0;
};
std::optional<TEmfFrame> EmfFrameOf(std::string_view emf);
