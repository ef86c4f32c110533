// UTF-8 and UTF-16, the forms in which text reaches us: UTF-8 from the user,
// tables, Word documents and our own converter, UTF-16 from automation. The
// one UTF-8 decoder of the program is here; each caller decides what an
// invalid sequence means to it (refuse the text, replace it, try GBK).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One sequence of UTF-8 text as decoded where it starts.
struct TUtf8Sequence {
    char32_t CodePoint = 0; // U+FFFD when invalid
    size_t Length = 0;      // in bytes, at least 1
    bool Valid = false;
};

// The sequence at text[pos] (pos < text.size()). Strict: overlong forms,
// surrogates (U+D800-U+DFFF), values above U+10FFFF, sequences cut short and
// stray continuation bytes are invalid. An invalid sequence's length is its
// maximal subpart, as Unicode's "U+FFFD substitution of maximal subparts"
// counts it: the lead byte and the continuation bytes that may still follow
// it in a valid sequence, or the one byte that can start none. So every
// byte that is no continuation byte starts a sequence.
TUtf8Sequence DecodeUtf8(std::string_view text, size_t pos);

// The offset of the first invalid sequence, or none for valid UTF-8.
std::optional<size_t> FindInvalidUtf8(std::string_view text);

// Where to cut text to at most `size` bytes without splitting a character:
// the last offset at or before `size` that holds no continuation byte (or
// the end). Valid text is cut between characters; malformed text may be cut
// before a run of stray continuation bytes.
size_t Utf8BoundaryAtOrBefore(std::string_view text, size_t size);

// The bytes as valid UTF-8 that shows every byte, for a report or a
// terminal: each byte of an invalid sequence and of a control character
// (C0, DEL, C1) as \xNN, line breaks (CR, LF) kept when `keepLineBreaks`.
// A name read from a disk (a GBK name from a Windows share) need not be
// UTF-8, and an escape character must not reach a terminal raw.
std::string ShownText(std::string_view bytes, bool keepLineBreaks = false);

// The code point's UTF-8 bytes appended to `out`.
void AppendUtf8(std::string& out, char32_t c);

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The text is meant to be valid UTF-8 (our own converter's output or
// literals); each invalid sequence becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
