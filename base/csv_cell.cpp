#include "csv_cell.h"

bool LooksLikeFormula(std::string_view value) {
    if (value.empty()) return false;
    if (value[0] == '=' || value[0] == '+' || value[0] == '@') return true;
    return value[0] == '-' && value.find_first_not_of("-0123456789.") != std::string_view::npos;
}

std::string CsvCell(std::string value) {
    if (LooksLikeFormula(value)) value = "'" + value;
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
