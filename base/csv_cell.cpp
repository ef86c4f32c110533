#include "csv_cell.h"

#include <cstdint>
#include <cstdio>

bool LooksLikeFormula(std::string_view value) {
    if (value.empty()) return false;
    if (value.find_first_of("=+@\t\r") == 0) return true;
    return value[0] == '-' && value.find_first_not_of("-0123456789.") != std::string_view::npos;
}

std::string CsvCell(std::string_view value) {
    std::string cell;
    for (const char c : value) {
        const auto byte = static_cast<uint8_t>(c);
        if ((byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            cell += escaped;
        } else {
            cell += c;
        }
    }
    if (LooksLikeFormula(cell)) cell.insert(0, 1, '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
