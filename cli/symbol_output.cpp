/*
 * Turns the engine's PDF417 result into a text report or a picture. SymbolPicture converts the row
 * bits to modules and sizes the raster, refusing a picture that is too big before drawing
 * anything. SVG and EMF are then encoded from a drawing, and PBM and PNG from a raster. When the
 * intended bytes are given, the picture is read back against them before it is encoded.
 * ModuleMillimetres checks the --module-mm value against its range.
 */
#include "symbol_output.h"

#include "cli_error.h"
#include "command_line.h"
#include "hex_text.h"
#include "emf_picture.h"
#include "picture_formats.h"
#include "symbol_check.h"
#include "symbol_drawing.h"
#include "symbol_modules.h"

#include <cmath>
#include <string_view>

std::string SymbolInfo(const TPDF417Param& param) {
    // With raw codewords the data length is reported as 0.
    std::string info = "error " + std::to_string(param.ErrorCode) + "\nrows " +
                       std::to_string(param.Rows) + "\ncolumns " + std::to_string(param.Columns) +
                       "\nlevel " + std::to_string(param.ErrorLevel) + "\ndata_length " +
                       std::to_string((param.Flags & efRawCodewords) != 0 ? 0 : param.DataLength) +
                       "\nrow_width " + std::to_string(param.RowWidth) + "\ncodewords";
    for (int32_t i = 0; i < param.Rows * param.Columns; ++i)
        info += " " + std::to_string(param.Codewords[i]);
    info += "\n";
    // Each row gets an equal share of RowBitsSize: 170 bytes over 10 rows gives 17 bytes, printed
    // as 34 hex digits.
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
                          TPictureFormat format, std::optional<double> moduleMillimetres,
                          std::optional<std::string_view> meant) {
    const TSymbolModules symbol = SymbolModulesOf(param);
    const TRasterSize size = RasterSize(symbol, layout);
    // Checked on the computed size, before any drawing or rasterizing is done.
    if (size.Width > MaxPictureSide || size.Height > MaxPictureSide) {
        throw CliError(
            ExitCode::Usage,
            "The picture would be " + std::to_string(size.Width) + " x " +
                std::to_string(size.Height) + " pixels, more than " +
                std::to_string(MaxPictureSide) +
                " on a side. Choose a smaller --dot-size, --line-height or --quiet-zone.");
    }
    if (format == TPictureFormat::Svg || format == TPictureFormat::Emf) {
        const TSymbolDrawing drawing = DrawSymbol(symbol, layout.LineHeight, layout.QuietZone);
        // The vector drawing is rasterized only for the read-back; DarkGround tells the check
        // which colour the ground is.
        if (meant) CheckSymbolReadsBack(RasterizeDrawing(drawing), *meant, drawing.DarkGround);
        if (format == TPictureFormat::Svg)
            return EncodeSvg(drawing, layout.DotSize, moduleMillimetres);
        // Without --module-mm the module is DotSize pixels at 96 per inch: DotSize 3 gives 3 ×
        // 25.4 / 96 ≈ 0.79 millimetres.
        return EncodeEmf(drawing, moduleMillimetres.value_or(layout.DotSize * 25.4 / 96));
    }
    const TMonoRaster raster = RasterizeSymbol(symbol, layout);
    if (meant) CheckSymbolReadsBack(raster, *meant, symbol.Inverted);
    if (format == TPictureFormat::Pbm) return EncodePbm(raster);
    if (!moduleMillimetres) return EncodePng(raster);
    // Marked so that the picture prints at its size.
    return EncodePng(raster, static_cast<uint32_t>(
                                 std::lround(layout.DotSize * 1000 / *moduleMillimetres)));
}

std::optional<double> ModuleMillimetres(const TCommandLine& line) {
    // Both ends of the range are accepted, and an absent option passes as empty.
    const std::optional<double> value = line.Real("module-mm");
    if (value && (*value < MinModuleMillimetres || *value > MaxModuleMillimetres))
        line.Fail("The option \"--module-mm\" takes 0.05 to 10 millimetres.");
    return value;
}
