/*
 * Turns a CSV file's bytes into UTF-8, using the encoding it is told or detecting one by trying a
 * byte order mark, then UTF-8, then GBK. Before any decoding, RefuseWhatIsNoTable rejects UTF-16
 * and zero bytes with advice. Each failure names a line and a byte offset, which Where and LineOf
 * compute over the raw bytes.
 */
#include "text_decoding.h"

#include "gbk_codec.h"
#include "file_error.h"
#include "unicode_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

uint8_t ByteAt(std::string_view text, size_t pos) {
    return static_cast<uint8_t>(text[pos]);
}

// The line as an editor counts it: CR LF, LF and a lone CR each end one.
size_t LineOf(std::string_view bytes, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

std::string Where(std::string_view bytes, size_t offset) {
    char byte[8];
    // The buffer holds "0x" and two hex digits plus the terminator.
    std::snprintf(byte, sizeof byte, "0x%02X", ByteAt(bytes, offset));
    return "line " + std::to_string(LineOf(bytes, offset)) + " (byte " + byte + " at offset " +
           std::to_string(offset) + ")";
}

[[noreturn]] void ThrowInvalid(std::string_view bytes, size_t offset, std::string_view encoding) {
    throw TFileError("table", "is not valid " + std::string(encoding) +
                                   " text: " + Where(bytes, offset) + " cannot be read.");
}

void RefuseWhatIsNoTable(std::string_view bytes, TTextEncoding encoding) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        throw TFileError("table",
                          "is Unicode (UTF-16) text, as Excel saves \"Unicode Text\": "
                          "save it as \"CSV (Comma delimited)\" or \"CSV UTF-8\" instead.");
    }
    // No office writes a zero byte into a CSV; UTF-16 without a byte order
    // mark is full of them.
    if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
        throw TFileError("table", "holds a zero byte in " + Where(bytes, zero) +
                                       ", which text never does: if it is Unicode (UTF-16) "
                                       "text, save it as CSV instead.");
    }
    if (encoding == TTextEncoding::Gbk && bytes.starts_with(Utf8Bom)) {
        throw TFileError("table", "starts with the UTF-8 byte order mark but was to be read as "
                                   "GBK: read it as UTF-8.");
    }
}

} // namespace

TDecodedText DecodeTableText(std::string_view bytes, TTextEncoding encoding) {
    RefuseWhatIsNoTable(bytes, encoding);
    // With a byte order mark, UTF-8 is taken without trying GBK, even under Detect. An invalid
    // offset is shifted by the mark's length so that it points into the original bytes.
    if (encoding != TTextEncoding::Gbk && bytes.starts_with(Utf8Bom)) {
        if (const auto invalid = FindInvalidUtf8(bytes.substr(Utf8Bom.size())))
            ThrowInvalid(bytes, *invalid + Utf8Bom.size(), "UTF-8");
        return {std::string(bytes.substr(Utf8Bom.size())), "UTF-8 with BOM"};
    }
    const std::optional<size_t> invalidUtf8 =
        encoding == TTextEncoding::Gbk ? std::nullopt : FindInvalidUtf8(bytes);
    if (encoding == TTextEncoding::Utf8 && invalidUtf8) ThrowInvalid(bytes, *invalidUtf8, "UTF-8");
    // Detect takes valid UTF-8 first, so plain ASCII is reported as "UTF-8", never as GBK.
    if (encoding != TTextEncoding::Gbk && !invalidUtf8) return {std::string(bytes), "UTF-8"};

    const std::optional<size_t> invalidGbk = FindInvalidGbk(bytes);
    // Only Detect or Gbk reach this point, since Utf8 has already returned or thrown.
    if (encoding == TTextEncoding::Gbk && invalidGbk) ThrowInvalid(bytes, *invalidGbk, "GBK");
    if (invalidGbk) {
        // Both readings break; the one that got further is likelier what was meant.
        const bool gbkFurther = *invalidGbk >= *invalidUtf8;
        const auto further =
            gbkFurther ? std::pair{"GBK", *invalidGbk} : std::pair{"UTF-8", *invalidUtf8};
        const auto sooner =
            gbkFurther ? std::pair{"UTF-8", *invalidUtf8} : std::pair{"GBK", *invalidGbk};
        throw TFileError("table", "is neither UTF-8 nor GBK text: read as " +
                                       std::string(further.first) + " it breaks at " +
                                       Where(bytes, further.second) + ", read as " + sooner.first +
                                       " at " + Where(bytes, sooner.second) + ".");
    }
    return {GbkToUtf8(bytes, "table"), "GBK"};
}
