#include "document_file.h"

#include "file_output.h"
#include "local_time.h"
#include "unicode_text.h"

namespace {

// Long enough for any real barcode number, short enough for every file system.
constexpr size_t kMaxStemCharacters = 64;
constexpr std::string_view kDocumentNoun = "the document";

} // namespace

std::string DocumentFileStem(std::string_view barcodeNumber) {
    static constexpr std::string_view forbidden = "\\/:*?\"<>|";
    std::string stem;
    size_t characters = 0;
    for (size_t i = 0; i < barcodeNumber.size() && characters < kMaxStemCharacters; ++characters) {
        const TUtf8Sequence sequence = DecodeUtf8(barcodeNumber, i);
        const char32_t c = sequence.CodePoint;
        if (!sequence.Valid) {
            stem += '_'; // a stray or broken byte sequence
        } else if (c < 0x80) {
            const char ascii = static_cast<char>(c);
            const bool bad =
                c < 0x20 || c == 0x7F || forbidden.find(ascii) != std::string_view::npos;
            stem += bad ? '_' : ascii;
        } else {
            stem.append(barcodeNumber.substr(i, sequence.Length));
        }
        i += sequence.Length;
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
