/*
 * Decodes text as the workbook stores it. Each _xHHHH_ escape becomes its UTF-16 code unit, and a
 * high and low pair combine into one character. Then every CR or CR LF becomes LF. A text with
 * neither an underscore nor a CR is returned unchanged, without either pass.
 */
#include "workbook_text.h"

#include "unicode_text.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<char32_t> HexUnit(std::string_view text, size_t at) {
    // "_xHHHH_"
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return std::nullopt;
    char32_t value = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::string WorkbookText(std::string_view stored) {
    if (stored.find_first_of("_\r") == std::string_view::npos) return std::string(stored);
    std::string decoded;
    decoded.reserve(stored.size());
    for (size_t at = 0; at < stored.size();) {
        const std::optional<char32_t> unit = stored[at] == '_' ? HexUnit(stored, at) : std::nullopt;
        // A zero and a lone surrogate stay as written: neither is text.
        if (!unit || *unit == 0 || (*unit >= 0xDC00 && *unit <= 0xDFFF)) {
            // Only the underscore is copied, so the scan resumes at the next byte and the rest of
            // a rejected escape is kept as written.
            decoded += stored[at++];
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const std::optional<char32_t> low = HexUnit(stored, at + 7);
            if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                decoded += stored[at++];
                continue;
            }
            // E.g. _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, consuming both
            // seven-byte escapes.
            AppendUtf8(decoded, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
            at += 14;
            continue;
        }
        AppendUtf8(decoded, *unit);
        at += 7;
    }
    std::string text;
    text.reserve(decoded.size());
    for (size_t at = 0; at < decoded.size(); ++at) {
        if (decoded[at] == '\r') {
            text += '\n';
            if (at + 1 < decoded.size() && decoded[at + 1] == '\n') ++at;
        } else {
            text += decoded[at];
        }
    }
    return text;
}
