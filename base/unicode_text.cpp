/*
 * UTF-8 decoding with strict validity (no overlong forms, surrogates or values past U+10FFFF), and
 * conversions built on it. DecodeUtf8 is the shared step: FindInvalidUtf8, ShownText and
 * Utf8ToUtf16 each advance by the Length it returns, so an invalid sequence is skipped as one
 * maximal subpart and never splits a valid character that follows. Invalid input becomes U+FFFD in
 * the conversions and \xNN escapes in ShownText.
 */
#include "unicode_text.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// pos must be inside text; the result holds the code point, the bytes consumed and whether they
// form a valid character.
TUtf8Sequence DecodeUtf8(std::string_view text, size_t pos) {
    const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(text[pos + i]); };
    const uint8_t lead = byteAt(0);
    if (lead < 0x80) return {lead, 1, true};
    size_t length = 0;
    // The second byte's range, narrowed where it would make an overlong
    // form, a surrogate or a value past U+10FFFF: the first byte that cannot
    // continue a valid sequence ends the maximal subpart.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 would be an overlong form and ED A0 would start the surrogate U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 80 would be overlong and F4 90 would exceed U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Stray continuation bytes, C0 and C1 (always overlong) and F5 to FF are each one invalid
        // byte.
        return {Replacement, 1, false};
    }
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. E4 B8 AD gives 0x04, then 0x138,
    // then U+4E2D.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        // A sequence cut off by the end of text consumes the bytes present: E4 B8 at the end gives
        // Length 2.
        if (pos + i >= text.size()) return {Replacement, i, false};
        const uint8_t byte = byteAt(i);
        if (i == 1 ? byte < low || byte > high : !IsContinuation(byte))
            return {Replacement, i, false};
        c = (c << 6) | (byte & 0x3F);
    }
    return {c, length, true};
}

std::optional<size_t> FindInvalidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const TUtf8Sequence sequence = DecodeUtf8(text, pos);
        if (!sequence.Valid) return pos;
        pos += sequence.Length;
    }
    return std::nullopt;
}

// Steps back over continuation bytes so a cut at size does not split a character: for "a" then E4
// B8 AD, size 2 gives 1.
size_t Utf8BoundaryAtOrBefore(std::string_view text, size_t size) {
    if (size >= text.size()) return text.size();
    while (size > 0 && IsContinuation(static_cast<uint8_t>(text[size])))
        --size;
    return size;
}

std::string ShownText(std::string_view bytes, bool keepLineBreaks) {
    std::string shown;
    shown.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        const TUtf8Sequence sequence = DecodeUtf8(bytes, pos);
        const char32_t c = sequence.CodePoint;
        const bool lineBreak = c == U'\r' || c == U'\n';
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // Keeps valid characters that are not controls, and line breaks when keepLineBreaks;
        // everything else is shown byte by byte, so a tab becomes \x09.
        if (sequence.Valid && !(control && !(keepLineBreaks && lineBreak))) {
            shown.append(bytes.substr(pos, sequence.Length));
        } else {
            for (size_t i = 0; i < sequence.Length; ++i) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X",
                              static_cast<uint8_t>(bytes[pos + i]));
                shown += escaped;
            }
        }
        pos += sequence.Length;
    }
    return shown;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // A surrogate without its partner becomes U+FFFD.
            c = Replacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const TUtf8Sequence sequence = DecodeUtf8(text, i);
        const char32_t c = sequence.CodePoint;
        // Invalid sequences arrive as U+FFFD, one for each maximal subpart.
        i += sequence.Length;
        if (c >= 0x10000) {
            // U+1F600 splits back into D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}
