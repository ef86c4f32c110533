// The text of a document's lines as the layout reader compares it: code
// points, the blanks that Word documents put between the characters of a
// masthead or a title ("国 务 院"), and full-width forms of digits and brackets.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string CodePoints(std::string_view utf8);
std::string Utf8Of(std::u32string_view text);

// Spaces of any width (ASCII, U+3000, no-break, en and em spaces) and tabs.
bool IsBlank(char32_t c);

// Every blank removed: what a line says, however it is spaced out.
std::u32string WithoutBlanks(std::u32string_view text);

// Blanks trimmed at both ends; inside, a run of blanks next to a character
// other than ASCII removed (Chinese text spaced for layout), any other run
// made one space ("关于 印发 ABC Plan 的通知" -> "关于印发ABC Plan的通知").
std::u32string TidyBlanks(std::u32string_view text);

// The digit of an ASCII or full-width digit, or -1.
int DigitValue(char32_t c);
