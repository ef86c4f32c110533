#include "symbol_output.h"

#include "cli_error.h"
#include "hex_text.h"
#include "picture_formats.h"
#include "symbol_modules.h"

#include <string_view>

std::string SymbolInfo(const TPDF417Param& param) {
    std::string info = "error " + std::to_string(param.ErrorCode) + "\nrows " +
                       std::to_string(param.Rows) + "\ncolumns " + std::to_string(param.Columns) +
                       "\nlevel " + std::to_string(param.ErrorLevel) + "\ndata_length " +
                       std::to_string((param.Flags & efRawCodewords) != 0 ? 0 : param.DataLength) +
                       "\nrow_width " + std::to_string(param.RowWidth) + "\ncodewords";
    for (int32_t i = 0; i < param.Rows * param.Columns; ++i)
        info += " " + std::to_string(param.Codewords[i]);
    info += "\n";
    const int32_t bytesPerRow = param.RowBitsSize / param.Rows;
    const auto* rowBits = reinterpret_cast<const char*>(param.RowBits);
    for (int32_t row = 0; row < param.Rows; ++row) {
        info +=
            "row " +
            ToHex(std::string_view(rowBits + row * bytesPerRow, static_cast<size_t>(bytesPerRow))) +
            "\n";
    }
    return info;
}

std::string SymbolPicture(const TPDF417Param& param, const TPictureLayout& layout,
                          TPictureFormat format) {
    const TSymbolModules symbol = SymbolModulesOf(param);
    const TRasterSize size = RasterSize(symbol, layout);
    if (size.Width > MaxPictureSide || size.Height > MaxPictureSide) {
        throw CliError(
            ExitCode::Usage,
            "The picture would be " + std::to_string(size.Width) + " x " +
                std::to_string(size.Height) + " pixels, more than " +
                std::to_string(MaxPictureSide) +
                " on a side. Choose a smaller --dot-size, --line-height or --quiet-zone.");
    }
    switch (format) {
    case TPictureFormat::Png:
        return EncodePng(RasterizeSymbol(symbol, layout));
    case TPictureFormat::Pbm:
        return EncodePbm(RasterizeSymbol(symbol, layout));
    case TPictureFormat::Svg:
        return EncodeSvg(symbol, layout);
    }
    return {};
}
