// An encoded symbol as its modules: the engine's packed bit rows, kept after
// the engine's record is released, and the one way from bytes to a symbol
// that the control and the command-line tool share.
#pragma once

#include "pdf417.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct TSymbolModules {
    int32_t Width = 0; // modules per row
    int32_t Rows = 0;
    int32_t BytesPerRow = 0;
    // Packed rows, most significant bit first, a set bit a bar (as the engine
    // renders them: complemented when it was asked to invert).
    std::vector<uint8_t> Bits;
    // The engine inverted the rows, so the quiet zone around them is dark.
    bool Inverted = false;

    bool Empty() const { return Rows == 0; }
    bool IsSet(int32_t row, int32_t module) const {
        const uint8_t byte = Bits[static_cast<size_t>(row) * BytesPerRow + module / 8];
        return ((byte >> (7 - module % 8)) & 1) != 0;
    }
};

// The rows of a successful encoding.
TSymbolModules SymbolModulesOf(const TPDF417Param& param);

// Calls action(start, end) for every run [start, end) of set modules in a row.
template <typename Action>
void ForEachSetRun(const TSymbolModules& symbol, int32_t row, Action action) {
    int32_t module = 0;
    while (module < symbol.Width) {
        if (!symbol.IsSet(row, module)) {
            ++module;
            continue;
        }
        const int32_t start = module;
        while (module < symbol.Width && symbol.IsSet(row, module))
            ++module;
        action(start, module);
    }
}

// What a symbol's shape and level are to be: the engine's shape flag
// (efFixedColumns, efFixedRows, efFixedRectangle or 0) with its columns and
// rows, and a level given or chosen from the data size.
struct TSymbolRequest {
    uint32_t ShapeFlags = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    std::optional<int32_t> ErrorLevel; // none: automatic
};

// Encodes the bytes as they are (a zero byte included). Throws TTextTooBig
// when they do not fit one symbol; returns nothing when the engine refuses
// them otherwise, which bytes alone never make it do. Empty bytes give an
// empty symbol.
std::optional<TSymbolModules> EncodeSymbol(std::string_view bytes, const TSymbolRequest& request);
