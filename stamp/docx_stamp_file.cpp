/*
 * Reads a Word document from disk within the file-size limit and passes its bytes to the in-memory
 * stampers, turning their errors and memory exhaustion into a TFileError that names the file.
 * StampReplaceTarget resolves the real path that a stamp replacing the document writes to, and
 * refuses a file with several hard links. The three file stampers differ only in which stamper
 * gets the bytes.
 */
#include "docx_stamp_file.h"

#include "file_error.h"
#include "untrusted_file.h"

#include <new>
#include <string>
#include <system_error>

namespace {

// The stamp of the document's bytes, its errors naming the file.
template <typename TStamp>
TStampResult StampNamingFile(const std::filesystem::path& path, const TStampLimits& limits,
                             TStamp stamp) {
    try {
        return stamp(ReadUntrustedFile(path, limits.MaxFileBytes, "document"));
    } catch (const TFileError& error) {
        // A TFileError from reading or stamping is thrown again with the quoted path, so its
        // message names the file.
        throw error.Named(QuotedPath(path));
    } catch (const std::bad_alloc&) {
        // Running out of memory while reading or stamping also becomes a TFileError, so callers
        // need to catch only that type.
        throw TFileError("document", "cannot be stamped: there is not enough memory for it. "
                                     "Close other programs and try again.")
            .Named(QuotedPath(path));
    }
}

} // namespace

std::filesystem::path StampReplaceTarget(const std::filesystem::path& path) {
    std::error_code error;
    // canonical resolves symbolic links, so the link count and the returned path are those of the
    // real file.
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) return path; // reading it names the fault
    const uintmax_t links = std::filesystem::hard_link_count(target, error);
    // A failed link-count query counts as one name. A file with 2 links is refused with "it has 2
    // names".
    if (!error && links > 1) {
        throw TFileError("document", "cannot be replaced: it has " + std::to_string(links) +
                                         " names (hard links), and only this one would be "
                                         "stamped. Write the stamped document to another file "
                                         "and copy it over the document.")
            .Named(QuotedPath(path));
    }
    return target;
}

TStampResult StampDocxFile(const std::filesystem::path& path, const TDocumentPicture& symbol,
                           const TStampPosition& position, const TStampLimits& limits) {
    return StampNamingFile(path, limits, [&](const std::string& docx) {
        return StampDocx(docx, symbol, position, limits);
    });
}

TStampResult StampDocxFileTo(const std::filesystem::path& path,
                             const std::filesystem::path& target, const TDocumentPicture& symbol,
                             const TStampPosition& position, const TStampLimits& limits) {
    return StampNamingFile(path, limits, [&](const std::string& docx) {
        return StampDocxTo(target, docx, symbol, position, limits);
    });
}

TStampResult StampDocxFileAsNew(const std::filesystem::path& path,
                                const std::filesystem::path& target, const TDocumentPicture& symbol,
                                const TStampPosition& position, const TStampLimits& limits) {
    return StampNamingFile(path, limits, [&](const std::string& docx) {
        return StampDocxAsNew(target, docx, symbol, position, limits);
    });
}
