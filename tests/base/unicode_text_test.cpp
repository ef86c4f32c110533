/*
 * Tests the UTF-8 decoder, which reads one sequence at a given position and reports whether it is
 * valid, its code point and how many bytes it took. Walk drives the decoder across a whole string
 * and renders each step as text, so a case states the full split of its input in one vector. Valid
 * input is tried at the lower and upper edge of each encoded length. Invalid input is tried for
 * how many bytes each bad sequence consumes. Finding the first invalid sequence, replacing invalid
 * sequences in UTF-16 and cutting text at a character boundary are checked against the same split.
 */
#include "unicode_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The text decoded sequence after sequence, each as "U+4E00/3" (the code
// point and its length) or "invalid/2".
std::vector<std::string> Walk(std::string_view text) {
    std::vector<std::string> sequences;
    for (size_t pos = 0; pos < text.size();) {
        // Decodes the one sequence that starts at pos. Passing the whole text lets the decoder see
        // where the text ends.
        const TUtf8Sequence sequence = DecodeUtf8(text, pos);
        // 32 bytes hold the longest item, "invalid/" or "U+10FFFF/" plus a length. snprintf
        // truncates rather than writing past the buffer.
        char item[32];
        if (sequence.Valid)
            std::snprintf(item, sizeof item, "U+%04X/%zu",
                          static_cast<unsigned>(sequence.CodePoint), sequence.Length);
        else
            std::snprintf(item, sizeof item, "invalid/%zu", sequence.Length);
        sequences.push_back(item);
        if (!sequence.Valid) {
            // An invalid sequence must still report U+FFFD as its code point, so a caller that
            // substitutes the code point gets the replacement character.
            EXPECT_EQ(sequence.CodePoint, U'\uFFFD') << "at " << pos;
        }
        // A zero length would leave pos where it is and loop forever, so the walk stops there
        // instead.
        if (sequence.Length == 0) break;
        pos += sequence.Length;
    }
    return sequences;
}

using TWalk = std::vector<std::string>;

TEST(Utf8Decoder, DecodesEachLengthToItsBounds) {
    struct Case {
        std::string Text;
        TWalk Sequences;
    };
    // Each group runs one encoded length from its smallest to its largest code point. The
    // three-byte group also takes U+D7FF and U+E000, the valid code points on either side of the
    // surrogate range.
    const Case cases[] = {
        {std::string("\0A\x7F", 3), {"U+0000/1", "U+0041/1", "U+007F/1"}},
        {"\xC2\x80\xDF\xBF", {"U+0080/2", "U+07FF/2"}},
        {"\xE0\xA0\x80\xE4\xB8\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
         {"U+0800/3", "U+4E00/3", "U+D7FF/3", "U+E000/3", "U+FFFF/3"}},
        {"\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         {"U+10000/4", "U+1F600/4", "U+10FFFF/4"}},
    };
    for (const Case& c : cases) {
        // PrintToString shows the bytes escaped, since the text holds a NUL and bytes that would
        // not print.
        SCOPED_TRACE(testing::PrintToString(c.Text));
        EXPECT_EQ(Walk(c.Text), c.Sequences);
        // Text that decodes without a single invalid step must also make FindInvalidUtf8 report
        // nothing.
        EXPECT_EQ(FindInvalidUtf8(c.Text), std::nullopt);
    }
}

// Each invalid sequence as long as its maximal subpart: the lead byte and
// the continuation bytes that could still have made a valid sequence.
TEST(Utf8Decoder, TakesEachInvalidSequenceAsItsMaximalSubpart) {
    struct Case {
        const char* Fault;
        std::string Text;
        TWalk Sequences;
    };
    // A sequence whose second byte is already out of range ends at its lead byte. Each byte after
    // it is then a stray continuation of its own, giving one invalid step per byte.
    const TWalk three = {"invalid/1", "invalid/1", "invalid/1"};
    const TWalk four = {"invalid/1", "invalid/1", "invalid/1", "invalid/1"};
    const Case cases[] = {
        {"stray continuation bytes", "\x80\xBF" "A", {"invalid/1", "invalid/1", "U+0041/1"}},
        {"overlong two-byte form", "\xC0\xAF", {"invalid/1", "invalid/1"}},
        {"overlong two-byte form", "\xC1\xBF", {"invalid/1", "invalid/1"}},
        {"overlong three-byte form", "\xE0\x80\x80", three},
        {"overlong three-byte form", "\xE0\x9F\xBF", three},
        {"overlong four-byte form", "\xF0\x80\x80\x80", four},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", four},
        {"surrogate", "\xED\xA0\x80", three},
        {"surrogate", "\xED\xBF\xBF", three},
        {"above U+10FFFF", "\xF4\x90\x80\x80", four},
        {"above U+10FFFF", "\xF5\x80\x80\x80", four},
        {"no lead byte at all", "\xF8\x88\x80\x80\x80", TWalk(5, "invalid/1")},
        {"no lead byte at all", "\xFE\xFF", {"invalid/1", "invalid/1"}},
        {"cut short by the end", "\xC2", {"invalid/1"}},
        {"cut short by the end", "\xE4\xB8", {"invalid/2"}},
        {"cut short by the end", "\xF0\x9F\x98", {"invalid/3"}},
        {"cut short by a character", "\xE4\xB8" "A", {"invalid/2", "U+0041/1"}},
        {"cut short by a character",
         "\xF0\x9F\x98\xF0\x9F\x98\x80",
         {"invalid/3", "U+1F600/4"}},
        {"cut short by a lead byte", "\xE1\x80\xC2\x80", {"invalid/2", "U+0080/2"}},
        {"one continuation byte too many", "\xE4\xB8\x80\x80", {"U+4E00/3", "invalid/1"}},
        // The example of Unicode's practice: ten code points out of thirteen bytes.
        {"mixed",
         "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {"U+0061/1", "invalid/3", "invalid/2", "invalid/1", "U+0062/1", "invalid/1", "U+0063/1",
          "invalid/1", "invalid/1", "U+0064/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Fault) + " " + testing::PrintToString(c.Text));
        // The whole walk is compared, so both the lengths of the invalid sequences and the point
        // where decoding resumes after them are checked.
        EXPECT_EQ(Walk(c.Text), c.Sequences);
    }
}

TEST(Utf8Decoder, FindsTheFirstInvalidSequence) {
    // FindInvalidUtf8 returns the byte offset where the first invalid sequence starts, or nullopt
    // for empty or fully valid text.
    EXPECT_EQ(FindInvalidUtf8(""), std::nullopt);
    EXPECT_EQ(FindInvalidUtf8("公文 A"), std::nullopt);
    // "公文" is two three-byte characters, so the overlong sequence after it starts at offset 6.
    EXPECT_EQ(FindInvalidUtf8("公文\xE0\x80\x80公文"), 6u);
    // A sequence cut short by the end of the text is invalid from its lead byte, at offset 2 after
    // "ab".
    EXPECT_EQ(FindInvalidUtf8("ab\xE4\xB8"), 2u);
    EXPECT_EQ(FindInvalidUtf8("\x80"), 0u);
}

TEST(Utf8Decoder, ReplacesEachInvalidSequenceInUtf16) {
    EXPECT_EQ(Utf8ToUtf16("a一\xF0\x9F\x98\x80"), u"a一\U0001F600");
    // Each invalid sequence becomes one U+FFFD. The cut two-byte prefix gives one. The encoded
    // surrogate is rejected byte by byte and gives three.
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8" "a\xED\xA0\x80"), u"\uFFFDa\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8Decoder, CutsTextBetweenCharacters) {
    const std::string text = "a一\xF0\x9F\x98\x80"; // characters at 0, 1, 4; 8 bytes
    struct Case {
        size_t Size;
        size_t Cut;
    };
    // Size is a byte budget and Cut is the largest character boundary not above it. Sizes 2 and 3
    // fall inside the three-byte character at 1, so the cut stays at 1. Sizes 5 to 7 fall inside
    // the four-byte character at 4. Any size past the end gives the text's length, 8.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 4}, {7, 4}, {8, 8}, {20, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        EXPECT_EQ(Utf8BoundaryAtOrBefore(text, c.Size), c.Cut);
    }
}

} // namespace
