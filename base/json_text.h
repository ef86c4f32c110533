// Text as a JSON string, for the reports that programs read.
#pragma once

#include <string>
#include <string_view>

// `text` (UTF-8) quoted, with quotes, backslashes and control characters
// (C0, DEL, C1) escaped. Bytes that are not UTF-8 (a file name from a
// Windows share) become the text \xNN, so the JSON is valid whatever it is
// given.
std::string JsonString(std::string_view text);
