// What the encode command prints for a symbol: a text report of the engine's
// result, or a picture through the document core within the tool's size limit.
#pragma once

#include "pdf417.h"
#include "symbol_raster.h"

#include <cstdint>
#include <string>

// Lines "error E", "rows R", "columns C", "level L", "data_length N",
// "row_width W", "codewords ..." (all Rows x Columns, decimal), then one
// "row HEX" per symbol row: that row's packed bytes in uppercase hex.
std::string SymbolInfo(const TPDF417Param& param);

// SymbolPicture refuses a picture with a side above this.
inline constexpr int64_t MaxPictureSide = 16384;

enum class TPictureFormat { Png, Svg, Pbm };

// A set bit of RowBits is black, as in the control's bitmap; the quiet zone
// takes the colour of a space (black when the symbol was inverted). Throws
// CliError (usage) when the picture would be too large.
std::string SymbolPicture(const TPDF417Param& param, const TPictureLayout& layout,
                          TPictureFormat format);
