/*
 * Reads a .docx file from disk within limits.MaxFileBytes and passes its bytes to
 * ReadDocxParagraphs; any TFileError is rethrown named with the quoted path, and running out of
 * memory becomes one too.
 */
#include "docx_file.h"

#include "file_error.h"
#include "untrusted_file.h"

#include <new>

std::vector<TDocxParagraph> ReadDocxFile(const std::filesystem::path& path,
                                         const TDocxLimits& limits) {
    try {
        return ReadDocxParagraphs(ReadUntrustedFile(path, limits.MaxFileBytes, "document"), limits);
    } catch (const TFileError& error) {
        throw error.Named(QuotedPath(path));
    } catch (const std::bad_alloc&) {
        throw TFileError("document", "cannot be read: there is not enough memory for it. Close "
                                     "other programs and try again.")
            .Named(QuotedPath(path));
    }
}
