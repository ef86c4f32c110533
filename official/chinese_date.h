// The date of a document as official documents write it, "2026年12月11日"
// (ASCII or full-width digits) or in Chinese numerals "二〇二六年十二月十一日"
// (zero also as ○, 零, 0 or O), read as the eight digits yyyymmdd.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The whole text must be one date (blanks anywhere are ignored) of a day
// that exists in the years 1900 to 2199; otherwise none.
std::optional<std::string> ReadChineseDate(std::u32string_view text);
