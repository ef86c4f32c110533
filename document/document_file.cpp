#include "document_file.h"

#include "file_output.h"
#include "local_time.h"

namespace {

// Long enough for any real barcode number, short enough for every file system.
constexpr size_t kMaxStemCharacters = 64;
constexpr std::string_view kDocumentNoun = "the document";

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string DocumentFileStem(std::string_view barcodeNumber) {
    static constexpr std::string_view forbidden = "\\/:*?\"<>|";
    std::string stem;
    size_t characters = 0;
    for (size_t i = 0; i < barcodeNumber.size() && characters < kMaxStemCharacters; ++characters) {
        const char c = barcodeNumber[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            const bool bad =
                byte < 0x20 || byte == 0x7F || forbidden.find(c) != std::string_view::npos;
            stem += bad ? '_' : c;
            ++i;
            continue;
        }
        // A whole multi-byte character is kept; stray bytes are not.
        size_t end = i + 1;
        while (end < barcodeNumber.size() && IsContinuation(barcodeNumber[end]))
            ++end;
        const size_t length = end - i;
        const bool whole = (byte >= 0xC2 && byte <= 0xDF && length == 2) ||
                           (byte >= 0xE0 && byte <= 0xEF && length == 3) ||
                           (byte >= 0xF0 && byte <= 0xF4 && length == 4);
        if (whole)
            stem.append(barcodeNumber.substr(i, length));
        else
            stem += '_';
        i = end;
    }
    // Leading dots hide a file or climb folders; trailing dots and blanks are
    // dropped by Windows.
    const size_t first = stem.find_first_not_of(". ");
    if (first == std::string::npos) return "document";
    const size_t last = stem.find_last_not_of(". ");
    return stem.substr(first, last - first + 1);
}

std::filesystem::path SaveNewDocument(std::string_view content, const std::filesystem::path& folder,
                                      std::string_view barcodeNumber, std::time_t time) {
    const std::string stem =
        DocumentFileStem(barcodeNumber) + "_" + FormatLocalTime(time, "%Y%m%d-%H%M%S");
    return WriteNewFile(folder, stem, ".docx", content, kDocumentNoun);
}

void SaveDocumentAs(std::string_view content, const std::filesystem::path& path) {
    WriteFileWhole(path, content, kDocumentNoun);
}
