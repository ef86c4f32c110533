// Conversion between UTF-8 (what the user and Word hand us) and code page 936
// (GBK, the bytes that the record and the symbol carry), over the platform's
// converter: iconv on POSIX, the Win32 code-page functions on Windows.
#pragma once

#include "exception.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A character that code page 936 cannot represent, in the field it was
// typed into: the field's name and the character as UTF-8, and its code point.
class TUnrepresentableCharacter : public Exception {
public:
    TUnrepresentableCharacter(const std::string& message, std::string field,
                              std::string character, char32_t codePoint)
        : Exception(message), Field(std::move(field)), Character(std::move(character)),
          CodePoint(codePoint) {}
    std::string Field;
    std::string Character;
    char32_t CodePoint;
};

// Throws Exception, naming the field by `fieldName`, when the text is not
// valid UTF-8 or holds a character that code page 936 cannot represent; no
// character is ever replaced or dropped.
std::string Utf8ToGbk(std::string_view utf8, std::string_view fieldName);

// Throws Exception, naming the field by `fieldName`, when the bytes are not
// valid code page 936 text.
std::string GbkToUtf8(std::string_view gbk, std::string_view fieldName);

// The offset of the first byte that does not start a valid code page 936
// character (a truncated pair included), or none for valid text.
std::optional<size_t> FindInvalidGbk(std::string_view gbk);
