/*
 * Runs three tables of sample text through the GBK and Unicode converters and builds one report
 * line per case, in table order. UTF-8 and UTF-16 inputs are converted to GBK and back. GBK inputs
 * are converted to UTF-8, also shown as UTF-16, and then checked with FindInvalidGbk. Outcome
 * turns each conversion into either the hex of its results or a description of the exception it
 * threw, so refusals become ordinary report lines.
 */
#include "gbk_cases.h"

#include "exception.h"
#include "gbk_codec.h"
#include "unicode_text.h"

#include <cstdio>
#include <string_view>

namespace {

// The field that refusals name.
constexpr std::string_view kField = "文件标题";

// UTF-8 text, as the user and the command line hand it to the converter.
struct TUtf8Case {
    const char* Name;
    std::string_view Utf8;
};

// Each entry yields one report line, in this order; the cases run from plain text through
// characters outside GBK to malformed UTF-8.
const TUtf8Case kUtf8Cases[] = {
    {"empty", ""},
    {"ascii", "GB0626-2005^PDF417 barcode ~|\t\r\n\x7F"},
    {"chinese", "公文二维条码信息字段表"},
    {"record", "GB0626-2005^2026-017^市档案局^关于年度归档^|"},
    {"euro", "€"},
    {"euro in text", "价格：100€"},
    {"gbk beyond gb2312", "镕堃喆"},
    {"punctuation", "·—…《》、￥　“”"},
    {"pinyin", "āéǐòūǖü"},
    {"horizontal bar U+2015", "―"},
    {"katakana middle dot U+30FB", "・"},
    {"no-break space U+00A0", "\u00A0"},
    {"c1 control U+0080", "\u0080"},
    {"e diaeresis U+00EB", "ë"},
    {"hangul", "한"},
    {"emoji after text", "前缀😀后缀"},
    {"cjk extension b U+20087", "𠂇"},
    {"private use U+E000", "\uE000"},
    {"replacement character U+FFFD", "\uFFFD"},
    {"invalid utf-8 FF", "a\xFF"},
    {"truncated utf-8", "公\xE6\x96"},
    {"overlong utf-8", "\xC0\xAF"},
    {"encoded surrogate", "\xED\xA0\x80"},
};

// UTF-16 text, as automation hands it over.
struct TUtf16Case {
    const char* Name;
    std::u16string_view Utf16;
};

// The lone high surrogate literal is split after \xD800 because a hex escape would otherwise
// swallow the following b as another digit.
const TUtf16Case kUtf16Cases[] = {
    {"empty", u""},
    {"ascii and chinese", u"GB0626-2005 公文 €"},
    {"surrogate pair U+1F600", u"a\U0001F600"},
    {"lone high surrogate", std::u16string_view(u"a\xD800"
                                                u"b",
                                                3)},
    {"lone low surrogate", std::u16string_view(u"\xDC00", 1)},
    {"reversed pair", std::u16string_view(u"\xDC00\xD800", 2)},
    {"high surrogate at end", std::u16string_view(u"公\xDBFF", 2)},
};

// Code page 936 bytes, as records and files carry them.
struct TGbkCase {
    const char* Name;
    std::string_view Gbk;
};

const TGbkCase kGbkCases[] = {
    {"empty", ""},
    {"ascii", "GB0626-2005^|"},
    {"chinese", "\xB9\xAB\xCE\xC4"},
    {"euro 80", "\x80"},
    {"yuan sign A3A4", "\xA3\xA4"},
    {"ideographic space A1A1", "\xA1\xA1"},
    {"dash A1AA", "\xA1\xAA"},
    {"user-defined AAA1", "\xAA\xA1"},
    {"user-defined FEFE", "\xFE\xFE"},
    {"private use A2E3", "\xA2\xE3"},
    {"lead FF", "a\xFF"},
    {"truncated pair", "\xB9\xAB\xCE"},
    {"trail 7F", "\x81\x7F"},
    {"trail 20", "\x81\x20"},
};

// Bytes as two uppercase hex digits each, space separated, with "(none)" for empty input; for
// example "\xB9\xAB" gives "B9 AB". Four chars hold two digits and the terminator.
std::string Hex(std::string_view bytes) {
    if (bytes.empty()) return "(none)";
    std::string text;
    char byte[4];
    for (const char c : bytes) {
        std::snprintf(byte, sizeof byte, "%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        if (!text.empty()) text += ' ';
        text += byte;
    }
    return text;
}

// The same for UTF-16 units at four digits each, so u"a" gives "0061".
std::string Hex16(std::u16string_view units) {
    if (units.empty()) return "(none)";
    std::string text;
    char unit[8];
    for (const char16_t c : units) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        if (!text.empty()) text += ' ';
        text += unit;
    }
    return text;
}

// %04X pads short code points to four digits and widens longer ones, so 0x1F600 prints as
// "U+1F600"; the character itself is shown through Hex.
std::string Refusal(const TUnrepresentableCharacter& error) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(error.CodePoint));
    return "refused TUnrepresentableCharacter field=" + error.Field +
           " character=" + Hex(error.Character) + " code=" + code + " message=" + error.what();
}

std::string Refusal(const Exception& error) {
    return std::string("refused Exception message=") + error.what();
}

// The line of one conversion: its result's bytes or its refusal.
template <typename Convert> std::string Outcome(Convert convert) {
    // TUnrepresentableCharacter is tried first so its field, character and code reach the line;
    // any other Exception gives only its message, and other exception types are not caught here.
    try {
        return convert();
    } catch (const TUnrepresentableCharacter& error) {
        return Refusal(error);
    } catch (const Exception& error) {
        return Refusal(error);
    }
}

// FindInvalidGbk's offset, when it has one, is printed as "invalid at N"; otherwise the line says
// "valid".
std::string InvalidAt(std::string_view gbk) {
    const std::optional<size_t> offset = FindInvalidGbk(gbk);
    return offset ? "invalid at " + std::to_string(*offset) : "valid";
}

} // namespace

// Every line has the form "kind name: text".
std::string GbkCaseLines() {
    std::string lines;
    const auto line = [&](std::string_view kind, const char* name, const std::string& text) {
        lines += std::string(kind) + " " + name + ": " + text + "\n";
    };
    for (const TUtf8Case& c : kUtf8Cases) {
        // A round trip: the GBK bytes, then what converting them back to UTF-8 gives.
        line("utf-8 to gbk", c.Name, Outcome([&] {
                 const std::string gbk = Utf8ToGbk(c.Utf8, kField);
                 return Hex(gbk) + " | back " + Hex(GbkToUtf8(gbk, kField));
             }));
    }
    for (const TUtf16Case& c : kUtf16Cases) {
        // UTF-16 goes through UTF-8 in both directions, and the way back is shown as UTF-16 units.
        line("utf-16 to gbk", c.Name, Outcome([&] {
                 const std::string gbk = Utf8ToGbk(Utf16ToUtf8(c.Utf16), kField);
                 return Hex(gbk) + " | back " + Hex16(Utf8ToUtf16(GbkToUtf8(gbk, kField)));
             }));
    }
    for (const TGbkCase& c : kGbkCases) {
        // InvalidAt sits outside Outcome, so the validity result is appended whether or not the
        // conversion was refused.
        line("gbk to utf-8", c.Name,
             Outcome([&] {
                 const std::string utf8 = GbkToUtf8(c.Gbk, kField);
                 return Hex(utf8) + " | utf-16 " + Hex16(Utf8ToUtf16(utf8));
             }) + " | " +
                 InvalidAt(c.Gbk));
    }
    return lines;
}
