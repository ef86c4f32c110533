// The symbol stamped into the clerk's own Word document (.docx): a picture
// anchored to the first page at a corner, in front of the text and not
// wrapping it, in the first paragraph of the body. Only the main document
// part, its relationships, the content types and the new picture part
// change; every other entry of the package is copied as it is stored.
// Stamping a stamped document replaces the earlier symbol.
#pragma once

#include "document_model.h"
#include "stamp_placement.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The picture's name in the document (wp:docPr), by which a later stamp
// knows its own symbol.
inline constexpr std::string_view StampPictureName = "Trelvanic document barcode";

// Documents come from outside: limits on the file and on each XML part that
// is read unpacked.
struct TStampLimits {
    size_t MaxFileBytes = size_t{256} << 20;
    size_t MaxPartBytes = size_t{64} << 20;
};

struct TStampResult {
    std::string Docx;
    std::filesystem::path Written; // the file written, by the calls that write one
    TStampPlacement Placement; // where the symbol went, and warnings to show
    bool Replaced = false;     // an earlier symbol of ours was taken out
};

// Throws TFileError ("The document ...") for what cannot be stamped: a file
// over the limits, an old .doc or encrypted document, a broken package, one
// that is not a Word document.
TStampResult StampDocx(std::string_view docx, const TDocumentPicture& symbol,
                       const TStampPosition& position, const TStampLimits& limits = {});

// The same, the stamped package written whole to `target` as WriteFileWhole
// writes a file, in pieces straight from `docx` and the parts made: no copy
// of the package is held, so a document near the limit costs little more
// than its own size. The result's Docx stays empty. Throws as StampDocx, and
// Exception for a file that cannot be written.
TStampResult StampDocxTo(const std::filesystem::path& target, std::string_view docx,
                         const TDocumentPicture& symbol, const TStampPosition& position,
                         const TStampLimits& limits = {});

// The same written as a new file, never replacing one: `target`, or when its
// name is taken "stem (2).docx" and so on beside it (the result's Written).
TStampResult StampDocxAsNew(const std::filesystem::path& target, std::string_view docx,
                            const TDocumentPicture& symbol, const TStampPosition& position,
                            const TStampLimits& limits = {});
