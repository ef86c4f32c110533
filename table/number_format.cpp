/*
 * Turns a number cell's stored text into the text a spreadsheet would show. A format code is
 * reduced to Date, to Digits (made only of 0, #, comma and point) or to the default kind.
 * NumberCellText parses the stored value and writes dates as YYYYMMDD through DateText and
 * DayText. It writes other numbers by cutting them to 15 significant digits with Rounded, rounding
 * them to the format's decimals with RoundTo and laying them out with Written. Text that is no
 * finite number keeps its stored form; dates out of range and numbers that are too large also keep
 * it, with a note.
 */
#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// What a spreadsheet keeps of a number: fifteen significant digits.
constexpr int KeptDigits = 15;
// 9999-12-31, the last day a spreadsheet shows, in either date system.
constexpr double LastSerial1900 = 2958465;
constexpr double LastSerial1904 = 2957003;

bool IsDateOrTimeId(size_t id) {
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the dates and times
    // of Chinese, Japanese and Korean spreadsheets.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A decimal of KeptDigits digits at most: Digits with the point after
// PointAt of them (PointAt may be negative or past the end).
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    // 1234.5 is Digits "123450000000000" with PointAt 4; 0.01 can be Digits "1" with PointAt -1.
    long PointAt = 1;
};

TDecimal Rounded(double value) {
    TDecimal decimal;
    decimal.Negative = std::signbit(value) && value != 0;
    if (value == 0) {
        decimal.Digits = "0";
        return decimal;
    }
    char buffer[64];
    // Scientific notation with 14 decimals gives 15 significant digits, such as
    // "1.23450000000000e+03", whose exponent 3 puts the point after 4 digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, KeptDigits - 1);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.') decimal.Digits += c;
    long exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    decimal.PointAt = exponent + 1;
    return decimal;
}

// Rounded half away from zero to `decimals` places, as a spreadsheet shows.
void RoundTo(TDecimal& decimal, size_t decimals) {
    // keep counts the digits left of the cut. 9.995 to 2 places is "999500000000000" with PointAt
    // 1 and keep 3, and the 5 carries through the nines to "1000" with PointAt 2, that is 10.00.
    const long keep = decimal.PointAt + static_cast<long>(decimals);
    if (keep >= static_cast<long>(decimal.Digits.size())) return;
    // 0.0004 to 2 places has keep -1 and becomes 0.
    if (keep < 0) {
        decimal.Digits = "0";
        decimal.PointAt = 1;
        return;
    }
    const bool up = decimal.Digits[static_cast<size_t>(keep)] >= '5';
    decimal.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        size_t at = decimal.Digits.size();
        while (at > 0 && decimal.Digits[at - 1] == '9')
            decimal.Digits[--at] = '0';
        if (at == 0) {
            decimal.Digits.insert(decimal.Digits.begin(), '1');
            ++decimal.PointAt;
        } else {
            ++decimal.Digits[at - 1];
        }
    }
    // keep 0 leaves no digits: 0.006 to 2 places rounds up to "1" with PointAt -1, that is 0.01,
    // while 0.004 ends here as 0.
    if (decimal.Digits.empty()) {
        decimal.Digits = "0";
        decimal.PointAt = 1;
    }
}

std::string Written(const TDecimal& decimal, size_t integerDigits, size_t fewestDecimals) {
    std::string whole;
    std::string fraction;
    // Positions before the first digit (PointAt below 0) add fraction zeros, and positions past
    // the last digit up to PointAt add whole zeros.
    for (long at = std::min(decimal.PointAt, 0L); at < static_cast<long>(decimal.Digits.size());
         ++at) {
        const char digit = at < 0 ? '0' : decimal.Digits[static_cast<size_t>(at)];
        (at < decimal.PointAt ? whole : fraction) += digit;
    }
    for (long at = static_cast<long>(decimal.Digits.size()); at < decimal.PointAt; ++at)
        whole += '0';
    while (!fraction.empty() && fraction.back() == '0' && fraction.size() > fewestDecimals)
        fraction.pop_back();
    while (fraction.size() < fewestDecimals)
        fraction += '0';
    const size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string() : whole.substr(firstDigit);
    if (whole.size() < integerDigits) whole.insert(0, integerDigits - whole.size(), '0');
    // No sign is written for a value that shows as all zeros, so -0.001 with no decimals is
    // written "0".
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    std::string text = decimal.Negative && !zero ? "-" : "";
    text += whole.empty() ? "0" : whole;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// The civil date of a count of days from 1970-01-01 (proleptic Gregorian).
std::string DayText(int64_t days) {
    // Counts days from 0000-03-01, which is 719468 days before 1970-01-01, in 400-year eras of
    // 146097 days. Years start in March so that a leap day falls at the end of a year.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld%02lld%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    return text;
}

TNumberText DateText(std::string_view stored, double value, bool date1904) {
    const double serial = std::floor(value);
    if (serial < (date1904 ? 0 : 1) || serial > (date1904 ? LastSerial1904 : LastSerial1900))
        return {std::string(stored), "holds a date outside the years 1900 to 9999"};
    const auto day = static_cast<int64_t>(serial);
    // 1899-12-31 is day 0 of the 1900 system up to its false 1900-02-29
    // (day 60); from there 1899-12-30 is.
    constexpr int64_t From1900 = -25568, From1900AfterLeap = -25569, From1904 = -24107;
    if (date1904) return {DayText(From1904 + day), {}};
    if (day == 60) return {"19000229", {}};
    return {DayText((day < 60 ? From1900 : From1900AfterLeap) + day), {}};
}

} // namespace

TNumberFormat BuiltInNumberFormat(size_t id) {
    using TKind = TNumberFormat::TKind;
    if (IsDateOrTimeId(id)) return {TKind::Date};
    if (id == 1 || id == 3 || id == 37 || id == 38) return {TKind::Digits, 1, 0, 0};
    if (id == 2 || id == 4 || id == 39 || id == 40) return {TKind::Digits, 1, 2, 2};
    return {};
}

TNumberFormat NumberFormatOfCode(std::string_view code) {
    using TKind = TNumberFormat::TKind;
    // The first section is for positive numbers (and all of them when it is
    // the only one); quoted text, [colours and locales], escaped characters
    // and the character after _ or * are no part of the pattern.
    std::string pattern;
    bool quoted = false;
    for (size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            const size_t end = code.find(']', at);
            if (end == std::string_view::npos) break;
            at = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++at;
        } else if (c == ';') {
            break;
        } else {
            pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    // Any y, m, d, h or s left in the first section makes a date format, "mm:ss" included.
    if (pattern.find_first_of("ymdhs") != std::string::npos) return {TKind::Date};
    if (pattern.empty() || pattern.find_first_not_of("0#,.") != std::string::npos ||
        pattern.find_first_of("0#") == std::string::npos)
        return {};
    TNumberFormat format{TKind::Digits, 0, 0, 0};
    const size_t point = pattern.find('.');
    // "#,##0.0#" gives IntegerDigits 1, MostDecimals 2 and FewestDecimals 1. Only zeros before the
    // first point count as integer digits, and commas count nowhere.
    for (size_t at = 0; at < pattern.size(); ++at) {
        const bool zero = pattern[at] == '0';
        if (point == std::string::npos || at < point) {
            if (zero) ++format.IntegerDigits;
        } else if (zero || pattern[at] == '#') {
            ++format.MostDecimals;
            if (zero) format.FewestDecimals = format.MostDecimals;
        }
    }
    return format;
}

TNumberText NumberCellText(std::string_view stored, const TNumberFormat& format, bool date1904) {
    double value = 0;
    const char* end = stored.data() + stored.size();
    const auto parsed = std::from_chars(stored.data(), end, value);
    // Empty text, partly numeric text, infinity, NaN, and a leading plus or space that from_chars
    // refuses all keep the stored text without a note.
    if (stored.empty() || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value))
        return {std::string(stored), {}};
    if (format.Kind == TNumberFormat::TKind::Date) return DateText(stored, value, date1904);
    if (std::fabs(value) >= 1e15) {
        return {std::string(stored),
                "holds the number " + std::string(stored) +
                    ", which has more digits than the 15 a spreadsheet keeps of a number, so "
                    "they may have been lost: format the column as text and type the values "
                    "again"};
    }
    TDecimal decimal = Rounded(value);
    // General keeps up to 15 significant digits without trailing zeros, so "0.30000000000000004"
    // becomes "0.3".
    if (format.Kind == TNumberFormat::TKind::General) return {Written(decimal, 1, 0), {}};
    RoundTo(decimal, format.MostDecimals);
    return {Written(decimal, format.IntegerDigits, format.FewestDecimals), {}};
}
