/*
 * Recognizes an OpenDocument package by the prefix and suffix of its mimetype entry, falling back
 * to the manifest and content parts when that entry is absent, unreadable or foreign, and returns
 * a phrase for the error shown to the clerk.
 */
#include "open_document.h"

#include "file_error.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view MimeTypePrefix = "application/vnd.oasis.opendocument.";
// A mimetype entry holds one short line.
constexpr size_t MaxMimeTypeBytes = 256;

} // namespace

std::optional<std::string> OpenDocumentKind(const TZipEntries& package) {
    std::string mimeType;
    if (package.Has("mimetype")) {
        // A read that fails with TFileError leaves mimeType empty, which sends the check below to
        // the manifest.
        try {
            mimeType = package.Read("mimetype", MaxMimeTypeBytes);
        } catch (const TFileError&) {
            // A damaged entry: the manifest still tells.
        }
    }
    if (!mimeType.starts_with(MimeTypePrefix)) {
        if (package.Has("META-INF/manifest.xml") && package.Has("content.xml"))
            return "an OpenDocument file";
        return std::nullopt;
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> Kinds{{
        {"text", "an OpenDocument text (.odt)"},
        {"spreadsheet", "an OpenDocument spreadsheet (.ods)"},
        {"presentation", "an OpenDocument presentation (.odp)"},
    }};
    // Example: "application/vnd.oasis.opendocument.text-template" leaves "text-template", which
    // matches none of the three, so the package is named only as an OpenDocument file.
    const std::string_view kind = std::string_view(mimeType).substr(MimeTypePrefix.size());
    for (const auto& [name, described] : Kinds)
        if (kind == name) return std::string(described);
    return "an OpenDocument file";
}
