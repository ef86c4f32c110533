// The document that the export to Word makes, in the order the user sees it:
// the bold heading and the field lines of the information text, the symbol
// picture, the usage note. The window's export asks a word processor for it
// call by call; the command-line tool builds it here directly, and both end
// in the same bytes.
#pragma once

#include "document_fields.h"
#include "document_model.h"
#include "symbol_modules.h"
#include "symbol_raster.h"

#include <string>

// The address that ends the usage note.
inline constexpr char ProductWebSite[] = "https://trelvanic.example";

// The main window's symbol: seven data columns at level 3, each module one
// pixel wide, rows two pixels high, no margin.
inline constexpr int32_t WindowSymbolColumns = 7;
inline constexpr int32_t WindowSymbolErrorLevel = 3;
inline constexpr int32_t WindowSymbolLineHeight = 2;
TSymbolRequest WindowSymbolRequest();
TPictureLayout WindowPictureLayout();

// The picture the window puts on the clipboard for a record. Throws
// TTextTooBig when the record does not fit one symbol.
TMonoRaster WindowSymbolPicture(std::string_view record);

// LF CR LF CR, then the note: inserted in front of the first paragraph it
// ends three paragraphs below whatever is inserted in front of it later.
std::u16string UsageNote();

// The information text of the fields in UTF-16. Throws Exception when a
// value is not code page 936 text.
std::u16string InformationText(const TDocumentFields& fields);

// A picture as the document keeps it.
TDocumentPicture DocumentPicture(const TMonoRaster& raster);

// The export's document for the fields, as the export's automation calls
// leave it. Throws TTextTooBig or Exception as the export does.
TDocumentModel BuildExportDocument(const TDocumentFields& fields);
