#include "symbol_modules.h"

#include "exception.h"

#include <memory>

TSymbolModules SymbolModulesOf(const TPDF417Param& param) {
    TSymbolModules symbol;
    symbol.Width = param.RowWidth;
    symbol.Rows = param.Rows;
    symbol.BytesPerRow = param.Rows > 0 ? param.RowBitsSize / param.Rows : 0;
    symbol.Bits.assign(param.RowBits, param.RowBits + param.RowBitsSize);
    symbol.Inverted = (param.Flags & efInvertBitmap) != 0;
    // The bits after the last module of a row are not modules.
    const int32_t spare = symbol.BytesPerRow * 8 - symbol.Width;
    if (spare > 0) {
        const auto mask = static_cast<uint8_t>(0xFFu << spare);
        for (int32_t row = 0; row < symbol.Rows; ++row)
            symbol.Bits[static_cast<size_t>(row + 1) * symbol.BytesPerRow - 1] &= mask;
    }
    return symbol;
}

std::optional<TSymbolModules> EncodeSymbol(std::string_view bytes, const TSymbolRequest& request) {
    if (bytes.empty()) return TSymbolModules{};
    // Checked here as well as in the engine, because DataLength is 32-bit.
    if (bytes.size() > PDF417MaxDataLength) throw TTextTooBig();

    TPDF417Param param{};
    PDF417InitParam(&param);
    const std::unique_ptr<TPDF417Param, void (*)(TPDF417Param*)> release(&param, PDF417FreeParam);
    // The real length, not the zero-terminated default: a zero byte inside
    // the text must be encoded, not end it.
    param.Data = reinterpret_cast<const uint8_t*>(bytes.data());
    param.DataLength = static_cast<int32_t>(bytes.size());
    if (request.ErrorLevel) {
        param.Flags |= efUseErrorLevel;
        param.ErrorLevel = *request.ErrorLevel;
    } else {
        param.Flags |= efAutoErrorLevel;
    }
    param.Flags |= request.ShapeFlags;
    param.Columns = request.Columns;
    param.Rows = request.Rows;

    PDF417Encode(&param);
    if (param.ErrorCode == ecTextTooLong) throw TTextTooBig();
    if (param.ErrorCode != ecSuccess) return std::nullopt;
    return SymbolModulesOf(param);
}
