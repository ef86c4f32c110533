// The document that the export to Word makes, in the order the user sees it:
// the bold heading and the field lines of the information text, the symbol
// picture, the usage note. The window's export asks a word processor for it
// call by call; the command-line tool builds it here directly, and both end
// in the same bytes.
#pragma once

#include "document_fields.h"
#include "document_model.h"
#include "symbol_check.h"
#include "symbol_drawing.h"
#include "symbol_modules.h"
#include "symbol_raster.h"

#include <functional>
#include <optional>

#include <string>

// The address that ends the usage note: the build's TRELVANIC_HELP_URL.
inline constexpr char ProductWebSite[] = TRELVANIC_HELP_URL;

// The main window's symbol: seven data columns at level 3, each module one
// pixel wide, rows two pixels high, no margin.
inline constexpr int32_t WindowSymbolColumns = 7;
inline constexpr int32_t WindowSymbolErrorLevel = 3;
inline constexpr int32_t WindowSymbolLineHeight = 2;
TSymbolRequest WindowSymbolRequest();
TPictureLayout WindowPictureLayout();

// The window's symbol as a vector picture: the same modules and rows, each
// module 1/96 inch wide as the bitmap is placed, inside a quiet zone of two
// modules that the bitmap leaves to the page.
inline constexpr int32_t WindowVectorQuietZone = 2;
inline constexpr double WindowModuleMillimetres = 25.4 / 96;

// The modules of a record's symbol in the window's shape. Throws TTextTooBig
// when the record does not fit one symbol.
TSymbolModules WindowSymbolModules(std::string_view record);

// How a picture is read back before it is handed out; tests put a fault in
// front of the real check.
using TSymbolReadBack = std::function<void(const TMonoRaster& picture, std::string_view meant)>;
inline void ReadBackSymbol(const TMonoRaster& picture, std::string_view meant) {
    CheckSymbolReadsBack(picture, meant);
}

// The picture the window puts on the clipboard for a record, read back.
// Throws TTextTooBig when the record does not fit one symbol, TSymbolMisread
// when the picture does not read back as the record.
TMonoRaster WindowSymbolPicture(std::string_view record,
                                const TSymbolReadBack& readBack = ReadBackSymbol);

// The vector pictures of a symbol at a module width, both of one drawing
// that was read back as `record` first (TSymbolMisread otherwise).
struct TVectorSymbol {
    std::string Emf;
    std::string Svg;
};
TVectorSymbol VectorSymbol(const TSymbolModules& symbol, std::string_view record,
                           int32_t lineHeight, double moduleMillimetres,
                           const TSymbolReadBack& readBack = ReadBackSymbol);

// LF CR LF CR, then the note: inserted in front of the first paragraph it
// ends three paragraphs below whatever is inserted in front of it later.
std::u16string UsageNote();

// The information text of the fields in UTF-16, each invisible control
// character shown as its picture (ControlPicture). Throws Exception when a
// value is not code page 936 text.
std::u16string InformationText(const TDocumentFields& fields);

// A bitmap as the document keeps it: PNG, placed at 96 pixels an inch.
TDocumentPicture DocumentPicture(const TMonoRaster& raster);
// A metafile as the document keeps it, placed at the size of its frame as
// word processors place a pasted metafile; none for bytes that are not one.
std::optional<TDocumentPicture> MetafilePicture(std::string emf);

// The size of a document's symbol: a module's width, a row's height in module
// widths; the window's unless asked otherwise.
struct TSymbolGeometry {
    double ModuleMillimetres = WindowModuleMillimetres;
    int32_t LineHeight = WindowSymbolLineHeight;
};

// The export's document for the fields, as the export's automation calls
// leave it, its symbol the vector picture. Throws TTextTooBig, TSymbolMisread
// or Exception as the export does.
TDocumentModel BuildExportDocument(const TDocumentFields& fields,
                                   const TSymbolGeometry& geometry = {});
