#include "docx_stamp_file.h"

#include "file_error.h"
#include "untrusted_file.h"

TStampResult StampDocxFile(const std::filesystem::path& path, const TDocumentPicture& symbol,
                           const TStampPosition& position, const TStampLimits& limits) {
    try {
        return StampDocx(ReadUntrustedFile(path, limits.MaxFileBytes, "document"), symbol, position,
                         limits);
    } catch (const TFileError& error) {
        throw error.Named(QuotedPath(path));
    }
}
