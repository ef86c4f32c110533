// Cells of the CSV files the program writes for spreadsheets (RFC 4180),
// kept from being run as formulas.
#pragma once

#include <string>
#include <string_view>

// Whether a spreadsheet would run the cell as a formula: it starts with
// = + @, a tab or a carriage return, or with - followed by more than digits,
// dots and dashes.
bool LooksLikeFormula(std::string_view value);

// The value as a CSV cell: control characters but CR and LF and bytes that
// are not UTF-8 shown as \xNN (as the record's text shows them), quoted when it holds a comma, a quote
// or a line break, and a value that looks like a formula kept as text by a
// leading apostrophe.
std::string CsvCell(std::string_view value);
