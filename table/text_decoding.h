// A text table's bytes as UTF-8: read as told, or detected among what
// offices save CSV in: UTF-8 with or without a byte order mark, else GBK
// (Excel and WPS on Chinese Windows).
#pragma once

#include "table_file.h"

#include <string>
#include <string_view>

struct TDecodedText {
    std::string Utf8;     // without the byte order mark
    std::string Encoding; // "UTF-8", "UTF-8 with BOM" or "GBK"
};

// Throws TFileError naming the line and offset of the first byte that
// cannot be read, and a UTF-16 file as such.
TDecodedText DecodeTableText(std::string_view bytes, TTextEncoding encoding);
