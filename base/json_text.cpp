/*
 * Quotes UTF-8 text as a JSON string by walking it one DecodeUtf8 sequence at a time, so that a
 * multi-byte character is copied whole and each invalid sequence is escaped byte by byte.
 */
#include "json_text.h"

#include "unicode_text.h"

#include <cstdint>
#include <cstdio>

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (size_t pos = 0; pos < text.size();) {
        const TUtf8Sequence sequence = DecodeUtf8(text, pos);
        const char32_t c = sequence.CodePoint;
        char escaped[8];
        if (!sequence.Valid) {
            // Shown as the other reports show such bytes, so the JSON stays valid.
            for (size_t i = 0; i < sequence.Length; ++i) {
                // The doubled backslash puts \\x into the JSON, which a reader decodes to the four
                // characters \xNN, not to a byte; byte 0xFF becomes "\\xFF".
                std::snprintf(escaped, sizeof escaped, "\\\\x%02X",
                              static_cast<uint8_t>(text[pos + i]));
                json += escaped;
            }
        } else if (c == U'"') {
            json += "\\\"";
        } else if (c == U'\\') {
            json += "\\\\";
        } else if (c == U'\n') {
            json += "\\n";
        } else if (c == U'\r') {
            json += "\\r";
        } else if (c == U'\t') {
            json += "\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json.append(text.substr(pos, sequence.Length));
        }
        pos += sequence.Length;
    }
    return json + "\"";
}
