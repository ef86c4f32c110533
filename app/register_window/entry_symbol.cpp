#include "entry_symbol.h"

#include "export_document.h"
#include "symbol_bitmap.h"

#include <exception>

QImage EntrySymbolImage(std::string_view record) {
    try {
        return MonoBitmap(RasterizeSymbol(WindowSymbolModules(record), {2, 3, 2}));
    } catch (const std::exception&) {
        // A record registered from a scan can be longer than a symbol of
        // the window's shape holds: the dialog shows the record without it.
        return {};
    }
}
