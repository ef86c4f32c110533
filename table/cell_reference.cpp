/*
 * Converts between zero-based column numbers and spreadsheet letters, and checks references
 * against a worksheet's last column and row.
 */
#include "cell_reference.h"

#include <algorithm>

std::string ColumnLetters(size_t column) {
    std::string letters;
    // Bijective base 26: column 27 gives rest 28 and 'B', then rest 1 and 'A', reversed to "AB".
    for (size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters += static_cast<char>('A' + (rest - 1) % 26);
    std::reverse(letters.begin(), letters.end());
    return letters;
}

std::string CellName(size_t column, size_t row) {
    return ColumnLetters(column) + std::to_string(row);
}

std::optional<size_t> ColumnOfReference(std::string_view reference) {
    size_t column = 0;
    size_t letters = 0;
    for (; letters < reference.size(); ++letters) {
        char c = reference[letters];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + static_cast<size_t>(c - 'A' + 1);
        // The check after each letter stops the sum before it can grow unbounded; "ab12" gives 1,
        // then 28, so column 27.
        if (column > MaxSheetColumns) return std::nullopt;
    }
    if (letters == 0 || !ParseRowNumber(reference.substr(letters))) return std::nullopt;
    return column - 1;
}

std::optional<size_t> ParseRowNumber(std::string_view text) {
    // Seven digits cover MaxSheetRows, so the sum cannot overflow; leading zeros pass, and "007"
    // is 7.
    if (text.empty() || text.size() > 7) return std::nullopt;
    size_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<size_t>(c - '0');
    }
    if (number == 0 || number > MaxSheetRows) return std::nullopt;
    return number;
}
