/*
 * Turns a value into one CSV cell. It converts the value to shown text, adds an apostrophe when a
 * spreadsheet would read it as a formula, then quotes it and doubles any quotes if needed.
 */
#include "csv_cell.h"

#include "unicode_text.h"

bool LooksLikeFormula(std::string_view value) {
    if (value.empty()) return false;
    // A result of position 0 means the first character is one of these.
    if (value.find_first_of("=+@\t\r") == 0) return true;
    // For example, "-12.5" stays as it is, while "-A1" counts as a formula.
    return value[0] == '-' && value.find_first_not_of("-0123456789.") != std::string_view::npos;
}

std::string CsvCell(std::string_view value) {
    std::string cell = ShownText(value, true);
    if (LooksLikeFormula(cell)) cell.insert(0, 1, '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
