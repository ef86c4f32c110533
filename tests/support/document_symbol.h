// The record that the one symbol in a written .docx reads back as, through
// the independent readers (libzip, our test metafile renderer, zxing-cpp).
#pragma once

#include "docx_reader.h"
#include "picture_decoder.h"

#include <string>

namespace trelvanic::test {

inline std::string RecordInDocument(const QString& docx) {
    const DocxContent content = ReadDocx(docx);
    if (content.Images.size() != 1) return "(no picture)";
    const DecodedSymbol decoded = DecodePDF417Picture(content.Images.begin()->second);
    return decoded.Ok ? std::string(decoded.Bytes.begin(), decoded.Bytes.end()) : "(unreadable)";
}

} // namespace trelvanic::test
