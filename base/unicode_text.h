// UTF-8 and UTF-16, the two forms in which text reaches the document: UTF-8
// from the record's converter and the command line, UTF-16 from automation.
#pragma once

#include <string>
#include <string_view>

// The code point's UTF-8 bytes appended to `out`.
void AppendUtf8(std::string& out, char32_t c);

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The text must be valid UTF-8 (it comes from our own converter or literals);
// a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
