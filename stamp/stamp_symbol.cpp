/*
 * Lays the record out as modules and draws it as a vector metafile at the geometry's line height
 * and module size, passing readBack to VectorSymbol. It then wraps the EMF as a document picture.
 */
#include "stamp_symbol.h"

#include "exception.h"

TDocumentPicture StampSymbol(std::string_view record, const TSymbolGeometry& geometry,
                             const TSymbolReadBack& readBack) {
    std::optional<TDocumentPicture> picture =
        MetafilePicture(VectorSymbol(WindowSymbolModules(record), record, geometry.LineHeight,
                                     geometry.ModuleMillimetres, readBack)
                            .Emf);
    // Our own metafile always states its frame.
    if (!picture) throw Exception("The symbol's metafile states no size");
    return std::move(*picture);
}
