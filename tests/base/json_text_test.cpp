// JSON strings of the reports: valid JSON whatever bytes they are given.
#include "json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonTextTest, EscapesWhatJsonAndTerminalsMustNotSeeRaw) {
    const struct {
        std::string Text;
        std::string Json;
    } cases[] = {
        {"办公厅", "\"办公厅\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        {"\x1B[31m\x7F", "\"\\u001B[31m\\u007F\""},
        {"\xC2\x9B", "\"\\u009B\""},
        // Not UTF-8: each byte shown as the text \xNN, escaped for JSON.
        {"\xB9\xAB.pdf", "\"\\\\xB9\\\\xAB.pdf\""},
        {"\xE5\x85", "\"\\\\xE5\\\\x85\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(JsonString(c.Text), c.Json);
    }
}

} // namespace
