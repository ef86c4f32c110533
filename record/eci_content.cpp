/*
 * Splits a symbol's content, as zxing-cpp writes it with ECI designators, into parts, and makes
 * each part code page 936 bytes for the record. ContentOfEciProtocol finds the parts and their
 * six-digit designators, and AppendPart picks a route for each by CharacterSetOf. Undeclared bytes
 * and the Chinese sets are copied as they are. Latin and Unicode sets go to UTF-8 through Utf8Of
 * and then through Utf8ToGbk. A part that cannot be converted is kept byte for byte, with a line
 * in Problems saying why.
 */
#include "eci_content.h"

#include "exception.h"
#include "gbk_codec.h"
#include "unicode_text.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace {

enum class TCharacterSet { Gbk, Latin1, Utf8, Utf16Be, Utf16Le, Other };

TCharacterSet CharacterSetOf(int eci) {
    switch (eci) {
    case 1:   // ISO 8859-1
    case 3:   // ISO 8859-1
    case 27:  // US-ASCII
    case 170: // ISO 646 invariant
        return TCharacterSet::Latin1;
    case 29: // GB 2312
    case 31: // GBK
    case 32: // GB 18030: its two-byte characters are code page 936's
        return TCharacterSet::Gbk;
    case 26:
        return TCharacterSet::Utf8;
    case 25:
        return TCharacterSet::Utf16Be;
    case 33:
        return TCharacterSet::Utf16Le;
    default:
        return TCharacterSet::Other;
    }
}

// The part as UTF-8, or none when it is not text in its set.
std::optional<std::string> Utf8Of(TCharacterSet set, std::string_view part) {
    switch (set) {
    case TCharacterSet::Latin1: {
        std::string utf8;
        // Each byte becomes the code point of its value, so 0xE9 gives U+00E9 (two UTF-8 bytes);
        // no byte is refused.
        for (const char c : part)
            AppendUtf8(utf8, static_cast<unsigned char>(c));
        return utf8;
    }
    case TCharacterSet::Utf8:
        if (FindInvalidUtf8(part)) return std::nullopt;
        return std::string(part);
    case TCharacterSet::Utf16Be:
    case TCharacterSet::Utf16Le: {
        // Bytes pair into 16-bit units, so an odd count is refused. The bytes 4E 2D read as U+4E2D
        // in big-endian and as U+2D4E in little-endian.
        if (part.size() % 2 != 0) return std::nullopt;
        const bool bigEndian = set == TCharacterSet::Utf16Be;
        std::u16string utf16;
        for (size_t i = 0; i < part.size(); i += 2) {
            const auto first = static_cast<unsigned char>(part[i]);
            const auto second = static_cast<unsigned char>(part[i + 1]);
            utf16 += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        }
        return Utf16ToUtf8(utf16);
    }
    default:
        return std::nullopt;
    }
}

void AppendPart(TEciContent& content, std::optional<int> eci, std::string_view part) {
    // Bytes before the first designator get no conversion and raise no problem. An empty part
    // between two designators adds nothing.
    if (!eci || part.empty()) {
        content.Record += part;
        return;
    }
    const TCharacterSet set = CharacterSetOf(*eci);
    if (set == TCharacterSet::Gbk) {
        content.Record += part;
        return;
    }
    const std::string name = EciName(*eci);
    if (set == TCharacterSet::Other) {
        content.Problems.push_back("The symbol declares the character set " + name +
                                   ", which is read as code page 936.");
        content.Record += part;
        return;
    }
    const std::optional<std::string> utf8 = Utf8Of(set, part);
    if (!utf8) {
        content.Problems.push_back("The symbol's text declared as " + name +
                                   " is not valid in it; its bytes are read as code page 936.");
        content.Record += part;
        return;
    }
    // When a character has no code page 936 form, the whole part keeps its original bytes, never a
    // partly converted text.
    try {
        content.Record += Utf8ToGbk(*utf8, name);
    } catch (const Exception&) {
        content.Problems.push_back("The symbol's text declared as " + name +
                                   " holds characters that code page 936 lacks; its bytes are "
                                   "read as code page 936.");
        content.Record += part;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string EciName(int eci) {
    switch (eci) {
    case 1:
    case 3:
        return "ISO 8859-1 (ECI " + std::to_string(eci) + ")";
    case 25:
        return "UTF-16BE (ECI 25)";
    case 26:
        return "UTF-8 (ECI 26)";
    case 27:
        return "US-ASCII (ECI 27)";
    case 29:
        return "GB 2312 (ECI 29)";
    case 31:
        return "GBK (ECI 31)";
    case 32:
        return "GB 18030 (ECI 32)";
    case 33:
        return "UTF-16LE (ECI 33)";
    default:
        return "ECI " + std::to_string(eci);
    }
}

TEciContent ContentOfEciProtocol(std::string_view content) {
    // A leading ']' drops the first three characters, as in "]L1", whatever the other two are.
    if (content.size() >= 3 && content[0] == ']') content.remove_prefix(3);
    TEciContent result;
    std::optional<int> eci;
    std::string part;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        // A doubled backslash is tested first, so two backslashes before six digits give one
        // backslash and the digits as text, not a designator.
        if (c == '\\' && i + 1 < content.size() && content[i + 1] == '\\') {
            part += '\\';
            ++i;
        } else if (c == '\\' && content.size() - i > 6 &&
                   std::all_of(content.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                               content.begin() + static_cast<std::ptrdiff_t>(i) + 7, IsDigit)) {
            // A backslash with six digits after it closes the part so far, under the previous
            // designator. With fewer digits after it, the backslash stays a plain byte.
            AppendPart(result, eci, part);
            part.clear();
            // Six digits always parse: "000026" gives 26.
            eci = std::stoi(std::string(content.substr(i + 1, 6)));
            result.Ecis.push_back(*eci);
            i += 6;
        } else {
            part += c;
        }
    }
    // The last part is closed after the loop. A designator at the very end adds its number to
    // Ecis, followed by an empty part.
    AppendPart(result, eci, part);
    return result;
}
