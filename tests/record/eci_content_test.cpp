// Contents of other senders' symbols that declare their character set by
// ECI: the record comes out in code page 936, as our own symbols carry it.
#include "eci_content.h"
#include "gbk_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the GBK bytes for a readable UTF-8 literal, as the expected records need them.
std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8, "test");
}

// Each case gives protocol bytes with ECI designators, written as a backslash and six digits, then
// the record expected in code page 936, the ECI numbers in the order they appear, and whether a
// problem is reported. A backslash followed by fewer digits stays as text.
TEST(EciContentTest, DeclaredChineseAndUnicodeSetsBecomeTheRecordsCodePage) {
    const std::string utf16be("\x51\x6C\x65\x87", 4); // 公文
    const struct {
        std::string Name;
        std::string Protocol;
        std::string Record;
        std::vector<int> Ecis;
        bool Problem;
    } cases[] = {
        {"UTF-8", "]L1\\000026A^公文^|", Gbk("A^公文^|"), {26}, false},
        {"GBK", "]L1\\000031" + Gbk("公文"), Gbk("公文"), {31}, false},
        {"GB 2312", "\\000029" + Gbk("公文"), Gbk("公文"), {29}, false},
        {"UTF-16BE", "\\000025" + utf16be, Gbk("公文"), {25}, false},
        {"Latin-1 ASCII", "\\000003GB0626-2005", "GB0626-2005", {3}, false},
        {"a doubled backslash is one", "\\000026a\\\\b", "a\\b", {26}, false},
        {"bytes before a designator as they are", Gbk("公") + "\\000026文",
         Gbk("公文"), {26}, false},
        {"two sets", "\\000026公\\000031" + Gbk("文"), Gbk("公文"), {26, 31}, false},
        {"a set not read here", "\\000020abc", "abc", {20}, true},
        {"UTF-8 that is not", "\\000026a\xFF", "a\xFF", {26}, true},
        {"a character code page 936 lacks", "\\000026\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80",
         {26}, true},
        {"UTF-16 cut short", "\\000025\x51", "\x51", {25}, true},
        {"a backslash without digits", "\\000026a\\12b", "a\\12b", {26}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEciContent content = ContentOfEciProtocol(c.Protocol);
        EXPECT_EQ(content.Record, c.Record);
        EXPECT_EQ(content.Ecis, c.Ecis);
        // Only whether problems exist is compared, not their wording. In the failing cases the
        // bytes still land in the record as they came.
        EXPECT_EQ(!content.Problems.empty(), c.Problem);
    }
}

} // namespace
