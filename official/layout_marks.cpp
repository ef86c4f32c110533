/*
 * Reads the layout marks from single lines of code points. The secrecy, urgency, copy-number and
 * release-note readers first drop every blank with WithoutBlanks. ReadDocumentNumber walks the
 * line as written, so it can tell whether blanks or non-standard brackets were used. Digits of any
 * form that DigitValue accepts are rewritten as ASCII digits in what is returned. ReadSecrecyMark
 * calls ReadUrgencyMark on what follows a mark without a star, so both can share a line.
 */
#include "layout_marks.h"

#include "document_fields.h"
#include "layout_text.h"

#include <array>

namespace {

// substr clamps to the text, so a prefix longer than the text compares unequal instead of
// throwing.
bool StartsWith(std::u32string_view text, std::u32string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size check must come first, because text.size() - suffix.size() would wrap around for a
// longer suffix.
bool EndsWith(std::u32string_view text, std::u32string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The characters accepted as the star that separates a secrecy level from its period.
bool IsStar(char32_t c) {
    return c == U'★' || c == U'☆' || c == U'*' || c == U'＊' || c == U'※';
}

// The period after the star: digits and 年, 个月 or 月; or 长期.
std::optional<std::u32string> PeriodOf(std::u32string_view text, size_t& length) {
    // "长期" is taken as it stands, and its length is two code points.
    if (StartsWith(text, U"长期")) {
        length = 2;
        return std::u32string(U"长期");
    }
    // At most three digits are read. Each is rewritten as ASCII, and no digit or a leading zero
    // rejects the period. For example, "１０年" gives "10年" with a length of 3, and "1000年" stops
    // after "100", so "0年" matches no unit and the result is none.
    size_t digits = 0;
    std::u32string period;
    while (digits < text.size() && digits < 3 && DigitValue(text[digits]) >= 0)
        period += static_cast<char32_t>(U'0' + DigitValue(text[digits++]));
    if (digits == 0 || period.front() == U'0') return std::nullopt;
    const std::u32string_view unit = text.substr(digits);
    // A bare "月" is written out as "个月", so "6月" gives "6个月".
    for (const std::u32string_view name : {U"年", U"个月", U"月"}) {
        if (StartsWith(unit, name)) {
            length = digits + name.size();
            return period + std::u32string(name == U"月" ? U"个月" : name);
        }
    }
    return std::nullopt;
}

// Any opening bracket may pair with any closing one. TDocumentNumber::AsStandard is set only when
// both are 〔 and 〕.
bool IsOpening(char32_t c) {
    return c == U'〔' || c == U'[' || c == U'［' || c == U'（' || c == U'(' || c == U'【';
}

bool IsClosing(char32_t c) {
    return c == U'〕' || c == U']' || c == U'］' || c == U'）' || c == U')' || c == U'】';
}

// What a document number's prefix is made of: Chinese characters and letters.
bool IsPrefixCharacter(char32_t c) {
    // CJK Unified Ideographs and Extension A, ASCII and full-width letters, 〇, and every digit
    // DigitValue accepts, so a prefix such as "国办发" or one containing digits can be read.
    return (c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\u3400' && c <= U'\u4DBF') ||
           (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'〇' ||
           (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ') || DigitValue(c) >= 0;
}

// Returns the first position at or after `at` that is not blank, or text.size() when only blanks
// remain.
size_t SkipBlanks(std::u32string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

std::u32string Utf32Of(std::string_view utf8) {
    return CodePoints(utf8);
}

} // namespace

// Levels are tried in the order of SecrecyLevels, and the first one the blank-free line starts
// with decides. Because blanks are removed first, "机密 ★ 1年" reads the same as "机密★1年".
std::optional<TSecrecyMark> ReadSecrecyMark(std::u32string_view line) {
    const std::u32string text = WithoutBlanks(line);
    for (const std::string_view level : SecrecyLevels) {
        const std::u32string name = Utf32Of(level);
        // "无" is a value of the field, not a printed mark, so it is never matched.
        if (level == "无" || !StartsWith(text, name)) continue;
        TSecrecyMark mark{std::string(level), {}, {}};
        std::u32string_view rest = std::u32string_view(text).substr(name.size());
        // After a star the period is optional. When PeriodOf fails, Rest keeps everything after
        // the star.
        if (!rest.empty() && IsStar(rest.front())) {
            rest.remove_prefix(1);
            size_t length = 0;
            if (const std::optional<std::u32string> period = PeriodOf(rest, length)) {
                mark.Period = Utf8Of(*period);
                rest.remove_prefix(length);
            }
        } else if (!rest.empty() && !ReadUrgencyMark(rest)) {
            // "秘密工作..." is a sentence, not a mark.
            return std::nullopt;
        }
        // For "秘密★10年特急" Rest is "特急", which FindHeaderMarks reads as the urgency. Rest is empty
        // when the mark stands alone.
        mark.Rest = rest;
        return mark;
    }
    return std::nullopt;
}

// The blank-free line must equal an urgency exactly, so "特 急" matches "特急" but "特急件" does not. "无"
// and entries starting with "-" are never matched.
std::optional<std::string> ReadUrgencyMark(std::u32string_view line) {
    const std::u32string text = WithoutBlanks(line);
    for (const std::string_view urgency : UrgencyLevels) {
        if (urgency == "无" || urgency.starts_with("-")) continue;
        if (text == Utf32Of(urgency)) return std::string(urgency);
    }
    return std::nullopt;
}

// Exactly six code points after blanks are removed, each a digit of any form DigitValue accepts.
bool IsCopyNumber(std::u32string_view line) {
    const std::u32string text = WithoutBlanks(line);
    if (text.size() != 6) return false;
    for (const char32_t c : text)
        if (DigitValue(c) < 0) return false;
    return true;
}

// Each opening bracket is tried from left to right, and a failure at any step moves on to the next
// bracket. The steps are a four-digit year, the closing bracket, one to six digits, 号, and then
// the prefix read backwards from the bracket.
std::optional<TDocumentNumber> ReadDocumentNumber(std::u32string_view line) {
    for (size_t open = 0; open < line.size(); ++open) {
        if (!IsOpening(line[open])) continue;
        bool blanksInside = false;
        size_t at = SkipBlanks(line, open + 1);
        blanksInside |= at != open + 1;
        std::u32string year;
        // At most four digits are read. With a fifth digit, the character after the year is a
        // digit rather than a closing bracket, and the bracket is passed over.
        while (at < line.size() && year.size() < 4 && DigitValue(line[at]) >= 0)
            year += static_cast<char32_t>(U'0' + DigitValue(line[at++]));
        // The year holds exactly four ASCII digits, so comparing it as a string orders it the same
        // way as a number.
        if (year.size() != 4 || year < U"1900" || year > U"2199") continue;
        size_t close = SkipBlanks(line, at);
        blanksInside |= close != at;
        if (close >= line.size() || !IsClosing(line[close])) continue;
        at = SkipBlanks(line, close + 1);
        blanksInside |= at != close + 1;
        std::u32string number;
        // Up to six digits are read. A seventh then stands where 号 is expected, and the bracket is
        // rejected.
        while (at < line.size() && number.size() < 6 && DigitValue(line[at]) >= 0)
            number += static_cast<char32_t>(U'0' + DigitValue(line[at++]));
        if (number.empty()) continue;
        const size_t mark = SkipBlanks(line, at);
        blanksInside |= mark != at;
        if (mark >= line.size() || line[mark] != U'号') continue;

        // The prefix: the word before the bracket, blanks between allowed.
        size_t prefixEnd = open;
        while (prefixEnd > 0 && IsBlank(line[prefixEnd - 1]))
            --prefixEnd;
        blanksInside |= prefixEnd != open;
        size_t prefixStart = prefixEnd;
        // The prefix is taken as at most twenty characters back from the bracket.
        while (prefixStart > 0 && IsPrefixCharacter(line[prefixStart - 1]) &&
               prefixEnd - prefixStart < 20)
            --prefixStart;
        if (prefixStart == prefixEnd) continue;
        // If the character before those twenty is still a prefix character, the word is longer
        // than a prefix and this bracket is rejected.
        if (prefixStart > 0 && IsPrefixCharacter(line[prefixStart - 1])) continue;
        const std::u32string prefix(line.substr(prefixStart, prefixEnd - prefixStart));
        TDocumentNumber found;
        // The number is rebuilt in the standard form: the prefix as written, 〔〕 around the year,
        // ASCII digits and no blanks.
        found.Number = Utf8Of(prefix + U"〔" + year + U"〕" + number + U"号");
        // blanksInside counts blanks between the prefix and the bracket, inside the brackets,
        // after the closing bracket and before 号.
        found.AsStandard = line[open] == U'〔' && line[close] == U'〕' && !blanksInside;
        // Only blanks may come before the prefix for the number to open the line.
        found.OpensLine = SkipBlanks(line, 0) == prefixStart;
        return found;
    }
    return std::nullopt;
}

// The whole blank-free line must be bracketed, with full-width or ASCII brackets in any mix, and
// be at least four code points long. Its inner text must contain 此件 or 本件.
std::optional<TReleaseLevel> ReadReleaseNote(std::u32string_view line) {
    const std::u32string text = WithoutBlanks(line);
    if (text.size() < 4 || (text.front() != U'（' && text.front() != U'(') ||
        (text.back() != U'）' && text.back() != U')'))
        return std::nullopt;
    const std::u32string_view inner = std::u32string_view(text).substr(1, text.size() - 2);
    if (inner.find(U"此件") == std::u32string_view::npos &&
        inner.find(U"本件") == std::u32string_view::npos)
        return std::nullopt;
    // The checks run in order: named ranks first, then refusals, then 公开发布, then 特定范围. "（此件不公开发布）"
    // contains 不公开, so it gives an inferred 特定范围 before 公开发布 is checked.
    for (const std::u32string_view level : {U"县团级", U"市地师级", U"省军级"}) {
        if (inner.find(level) != std::u32string_view::npos)
            return TReleaseLevel{Utf8Of(level), true};
    }
    if (inner.find(U"不公开") != std::u32string_view::npos ||
        inner.find(U"不予公开") != std::u32string_view::npos ||
        inner.find(U"不得公开") != std::u32string_view::npos)
        return TReleaseLevel{"特定范围", false};
    if (inner.find(U"公开发布") != std::u32string_view::npos) return TReleaseLevel{"公开发布", true};
    if (inner.find(U"特定范围") != std::u32string_view::npos) return TReleaseLevel{"特定范围", true};
    return std::nullopt;
}

// The remark is cut at the last opening bracket, and only if that bracket is not the first
// character. "关于试行办法的通知（试行）" is read as "关于试行办法的通知".
std::optional<std::string> GenreWordOf(std::u32string_view title) {
    std::u32string text = WithoutBlanks(title);
    // A remark in brackets after the genre word: "（征求意见稿）", "（试行）".
    if (!text.empty() && (text.back() == U'）' || text.back() == U')')) {
        const size_t open = text.find_last_of(U"（(");
        if (open != std::u32string::npos && open > 0) text.resize(open);
    }
    static constexpr std::array<std::u32string_view, 16> genres{
        U"决议", U"决定", U"命令", U"公报", U"公告", U"通告", U"意见", U"通知",
        U"通报", U"报告", U"请示", U"批复", U"议案", U"纪要", U"函",   U"令"};
    // The genre must be strictly shorter than the text, so a line that is only "通知" is not a
    // title. 命令 comes before 令 in the list, so a title ending in 命令 gives 命令.
    for (const std::u32string_view genre : genres)
        if (text.size() > genre.size() && EndsWith(text, genre)) return Utf8Of(genre);
    return std::nullopt;
}
