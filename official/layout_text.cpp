/*
 * Converts between UTF-8 and code points and normalizes the blanks and digits of a line, so that
 * mastheads and titles compare equal however Word spaced them and whichever width their digits
 * take.
 */
#include "layout_text.h"

#include "unicode_text.h"

std::u32string CodePoints(std::string_view utf8) {
    std::u32string text;
    // A code point takes at least one byte, so the byte count is an upper bound on the length.
    text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const TUtf8Sequence sequence = DecodeUtf8(utf8, i);
        text += sequence.CodePoint;
        // Each byte of an invalid sequence becomes a U+FFFD of its own.
        i += sequence.Valid ? sequence.Length : 1;
    }
    return text;
}

std::string Utf8Of(std::u32string_view text) {
    std::string utf8;
    for (const char32_t c : text)
        AppendUtf8(utf8, c);
    return utf8;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0' ||
           (c >= U'\u2000' && c <= U'\u200B') || c == U'\u202F' || c == U'\uFEFF';
}

std::u32string WithoutBlanks(std::u32string_view text) {
    std::u32string result;
    for (const char32_t c : text)
        if (!IsBlank(c)) result += c;
    return result;
}

std::u32string TidyBlanks(std::u32string_view text) {
    std::u32string result;
    size_t i = 0;
    while (i < text.size()) {
        if (!IsBlank(text[i])) {
            result += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsBlank(text[end]))
            ++end;
        // A run at either end is dropped; inside, one space survives only between two ASCII
        // characters, so "ABC  Plan" keeps one space while "印发 ABC" loses it.
        const bool atEdge = i == 0 || end == text.size();
        if (!atEdge && text[i - 1] < 0x80 && text[end] < 0x80) result += U' ';
        i = end;
    }
    return result;
}

int DigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    // Full-width digits U+FF10 to U+FF19 map like ASCII ones: U+FF13 gives 3.
    if (c >= U'\uFF10' && c <= U'\uFF19') return static_cast<int>(c - U'\uFF10');
    return -1;
}
