// The symbol that is stamped: the document's own vector symbol (EMF) of a
// record at its exact physical size, read back before it is handed out.
#pragma once

#include "document_model.h"
#include "export_document.h"

#include <string_view>

// Throws TTextTooBig when the record does not fit one symbol and
// TSymbolMisread when its drawing does not read back as the record.
TDocumentPicture StampSymbol(std::string_view record, const TSymbolGeometry& geometry = {},
                             const TSymbolReadBack& readBack = ReadBackSymbol);
