// Field values as people and programs give them (UTF-8 text), made into what
// the window's fields hold, and the values the window starts with.
#pragma once

#include "document_fields.h"

#include <ctime>
#include <string>
#include <string_view>

// The window's start values: secrecy level and urgency "无", both dates the
// day of `now` (yyyymmdd, local time), every other field empty.
TDocumentFields StartDocumentFields(std::time_t now);

// A value for the field from UTF-8 text: in a multi-line field every line
// break (LF or CR LF) becomes CR LF, as the window's memos give it. Throws
// Exception naming the field for a line break in a single-line field, and as
// Utf8ToGbk for a character that code page 936 cannot represent.
std::string FieldValue(const TDocumentFieldInfo& field, std::string_view utf8);
