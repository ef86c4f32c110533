#include "layout_text.h"

#include "unicode_text.h"

std::u32string CodePoints(std::string_view utf8) {
    std::u32string text;
    text.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > utf8.size()) {
            text += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        bool valid = true;
        for (size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + k]);
            if ((t & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (t & 0x3F);
        }
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            text += U'\uFFFD';
            ++i;
            continue;
        }
        text += c;
        i += n;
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
        const bool atEdge = i == 0 || end == text.size();
        if (!atEdge && text[i - 1] < 0x80 && text[end] < 0x80) result += U' ';
        i = end;
    }
    return result;
}

int DigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'\uFF10' && c <= U'\uFF19') return static_cast<int>(c - U'\uFF10');
    return -1;
}
