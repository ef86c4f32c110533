// ASCII letter case, for names matched regardless of it (file names, option
// names, automation members): only A-Z change, whatever the locale (a
// Turkish one lowers "I" to a dotless i), and every byte of UTF-8 text other
// than those stays as it is.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
