// Text as a JSON string, for the reports that programs read.
#pragma once

#include <string>
#include <string_view>

// `text` (UTF-8) quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);
