#include "docx_file.h"

#include "file_error.h"
#include "untrusted_file.h"

std::vector<TDocxParagraph> ReadDocxFile(const std::filesystem::path& path,
                                         const TDocxLimits& limits) {
    try {
        return ReadDocxParagraphs(ReadUntrustedFile(path, limits.MaxFileBytes, "document"), limits);
    } catch (const TFileError& error) {
        throw error.Named(QuotedPath(path));
    }
}
