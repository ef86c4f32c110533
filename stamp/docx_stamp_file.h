// The clerk's document stamped from its file, within the limits; every error
// about the document names the file.
#pragma once

#include "docx_stamp.h"

#include <filesystem>

// The file that replacing the document writes: the document a symbolic link
// names (so that the link keeps pointing at it, now stamped), or the path
// itself. Throws TFileError for a document with other hard links: a stamped
// copy renamed into place would leave the other names on the unstamped
// document, and writing the file in place would leave a half-written
// document under every name if it failed.
std::filesystem::path StampReplaceTarget(const std::filesystem::path& path);

TStampResult StampDocxFile(const std::filesystem::path& path, const TDocumentPicture& symbol,
                           const TStampPosition& position, const TStampLimits& limits = {});

// The same written whole to `target` (StampDocxTo): the way to write a large
// document. Errors about the document name it; a failed write is Exception
// ("Cannot write the document ...").
TStampResult StampDocxFileTo(const std::filesystem::path& path,
                             const std::filesystem::path& target, const TDocumentPicture& symbol,
                             const TStampPosition& position, const TStampLimits& limits = {});

// The same written as a new file (StampDocxAsNew): `target` or, its name
// taken, "stem (2).docx" and so on, the result's Written.
TStampResult StampDocxFileAsNew(const std::filesystem::path& path,
                                const std::filesystem::path& target, const TDocumentPicture& symbol,
                                const TStampPosition& position, const TStampLimits& limits = {});
