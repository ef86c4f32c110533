// What the encode command prints for a symbol: a text report of the engine's
// result, or a picture through the document core within the tool's size limit.
#pragma once

#include "pdf417.h"
#include "symbol_raster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lines "error E", "rows R", "columns C", "level L", "data_length N",
// "row_width W", "codewords ..." (all Rows x Columns, decimal), then one
// "row HEX" per symbol row: that row's packed bytes in uppercase hex.
std::string SymbolInfo(const TPDF417Param& param);

// SymbolPicture refuses a picture with a side above this.
inline constexpr int64_t MaxPictureSide = 16384;

enum class TPictureFormat { Png, Svg, Emf, Pbm };

// A module's width in millimetres that --module-mm accepts.
inline constexpr double MinModuleMillimetres = 0.05;
inline constexpr double MaxModuleMillimetres = 10;

class TCommandLine;
// The value of --module-mm, if given; a usage error outside the range.
std::optional<double> ModuleMillimetres(const TCommandLine& line);

// A set bit of RowBits is black, as in the control's bitmap; the quiet zone
// takes the colour of a space (black when the symbol was inverted). A module
// is `moduleMillimetres` wide on paper when given, otherwise DotSize pixels
// at 96 an inch. The picture is read back first when the bytes it was meant
// to hold are known (not for raw codewords): TSymbolMisread when it differs.
// Throws CliError (usage) when the picture would be too large.
std::string SymbolPicture(const TPDF417Param& param, const TPictureLayout& layout,
                          TPictureFormat format, std::optional<double> moduleMillimetres,
                          std::optional<std::string_view> meant);
