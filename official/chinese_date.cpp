#include "chinese_date.h"

#include "layout_text.h"

#include <cstdio>

namespace {

// 〇 ○ 零 and the letter O that some typists use, and 一 to 九.
int NumeralValue(char32_t c) {
    switch (c) {
    case U'〇':
    case U'○':
    case U'零':
    case U'O':
    case U'Ｏ':
        return 0;
    case U'一':
        return 1;
    case U'二':
        return 2;
    case U'三':
        return 3;
    case U'四':
        return 4;
    case U'五':
        return 5;
    case U'六':
        return 6;
    case U'七':
        return 7;
    case U'八':
        return 8;
    case U'九':
        return 9;
    default:
        return -1;
    }
}

// A year: four digits, each an Arabic digit or a numeral, not mixed.
std::optional<int> YearOf(std::u32string_view text) {
    if (text.size() != 4) return std::nullopt;
    const bool arabic = DigitValue(text[0]) >= 0;
    int year = 0;
    for (const char32_t c : text) {
        const int digit = arabic ? DigitValue(c) : NumeralValue(c);
        if (digit < 0) return std::nullopt;
        year = year * 10 + digit;
    }
    return year;
}

// A month or day: one or two Arabic digits, or a numeral up to 三十一 as
// written in dates (十, 十一, 二十, 二十一, 三十一; a leading 〇 as in 〇五 too).
std::optional<int> NumberOf(std::u32string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    if (DigitValue(text[0]) >= 0) {
        if (text.size() > 2) return std::nullopt;
        int value = 0;
        for (const char32_t c : text) {
            if (DigitValue(c) < 0) return std::nullopt;
            value = value * 10 + DigitValue(c);
        }
        return value;
    }
    const size_t ten = text.find(U'十');
    if (ten == std::u32string_view::npos) {
        // 五, or 〇五 / 零五 as some write it.
        if (text.size() == 2 && NumeralValue(text[0]) == 0 && NumeralValue(text[1]) > 0)
            return NumeralValue(text[1]);
        if (text.size() == 1 && NumeralValue(text[0]) > 0) return NumeralValue(text[0]);
        return std::nullopt;
    }
    int tens = 1;
    if (ten == 1) {
        tens = NumeralValue(text[0]);
        if (tens < 2) return std::nullopt;
    } else if (ten != 0) {
        return std::nullopt;
    }
    int ones = 0;
    if (ten + 1 < text.size()) {
        if (ten + 2 != text.size()) return std::nullopt;
        ones = NumeralValue(text[ten + 1]);
        if (ones < 1) return std::nullopt;
    }
    return tens * 10 + ones;
}

bool DayExists(int year, int month, int day) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

std::optional<std::string> ReadChineseDate(std::u32string_view text) {
    const std::u32string date = WithoutBlanks(text);
    const size_t yearEnd = date.find(U'年');
    const size_t monthEnd = date.find(U'月');
    if (yearEnd == std::u32string::npos || monthEnd == std::u32string::npos ||
        monthEnd < yearEnd || date.empty() || date.back() != U'日' ||
        date.find(U'日') != date.size() - 1)
        return std::nullopt;
    const std::optional<int> year = YearOf(std::u32string_view(date).substr(0, yearEnd));
    const std::optional<int> month =
        NumberOf(std::u32string_view(date).substr(yearEnd + 1, monthEnd - yearEnd - 1));
    const std::optional<int> day = NumberOf(
        std::u32string_view(date).substr(monthEnd + 1, date.size() - 1 - monthEnd - 1));
    if (!year || !month || !day || *year < 1900 || *year > 2199 || !DayExists(*year, *month, *day))
        return std::nullopt;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", *year, *month, *day);
    return std::string(digits);
}
