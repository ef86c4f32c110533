// Cells named as a spreadsheet names them: column letters, then the row
// number, so that a message points where the user looks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The last column and row a worksheet can have (XFD1048576).
inline constexpr size_t MaxSheetColumns = 16384;
inline constexpr size_t MaxSheetRows = 1048576;

// Column 0 is "A", 25 is "Z", 26 is "AA".
std::string ColumnLetters(size_t column);

// Column from 0, row as shown: CellName(2, 5) is "C5".
std::string CellName(size_t column, size_t row);

// The column (from 0) of a reference such as "B3": letters, then the row's
// digits. None when malformed or beyond the last column.
std::optional<size_t> ColumnOfReference(std::string_view reference);

// A row number as a worksheet writes it: decimal digits, 1 to MaxSheetRows.
std::optional<size_t> ParseRowNumber(std::string_view text);
