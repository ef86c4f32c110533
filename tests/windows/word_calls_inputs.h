// What the export's Word calls are run with in tests/windows: the same texts
// through COM under Wine and through the recording stand-in here, and the
// transcript both print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Line breaks as the export's texts have them, Chinese, the euro sign and a
// character beyond the 16-bit range (a surrogate pair in a BSTR).
inline constexpr std::u16string_view kTestUsageNote =
    u"\n\r\n\r使用方法：鼠标右击条码图片复制后可粘贴至其他文档。更多详情请访问：https://"
    u"trelvanic.example";
inline constexpr std::u16string_view kTestInformation =
    u"公文二维条码信息字段表\n\r条码编号：2026-017\r价格：100€\r生僻字：𠂇\r\n\r";

// The number of member calls in the export's sequence: each of them in turn
// is made to fail.
inline constexpr int kWordCallCount = 19;

// One heading line, the run's log and the references still held.
inline std::string TranscriptBlock(const std::string& heading, const std::vector<std::string>& log,
                                   int held) {
    std::string block = "== " + heading + "\n";
    for (const std::string& line : log)
        block += line + "\n";
    return block + "references held: " + std::to_string(held) + "\n";
}
