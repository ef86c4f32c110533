// The progress line: the rate and the time left only once they can be judged,
// a slow rate that does not read as zero, and the time left in the units a
// person reads.
#include "batch_pace.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchPaceTest, SaysTheRateAndTheTimeLeftOnceTheyCanBeJudged) {
    const struct {
        qsizetype Done, Total;
        qint64 ElapsedMs;
        const char* Said;
    } cases[] = {
        {0, 1000, 0, "已完成 0 / 1000 行"},
        {0, 1000, 5000, "已完成 0 / 1000 行"},                             // nothing to judge by
        {100, 1000, 500, "已完成 100 / 1000 行"},                          // too soon
        {120, 1000, 4000, "已完成 120 / 1000 行，每秒 30 行，约剩 30 秒"}, // 29.3 rounded up
        {2, 1000, 5000, "已完成 2 / 1000 行，每秒 0.4 行，约剩 41 分 35 秒"},
        {10, 100000, 2000, "已完成 10 / 100000 行，每秒 5.0 行，约剩 5 小时 33 分"},
        {1000, 1000, 9000, "已完成 1000 / 1000 行"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Said);
        EXPECT_EQ(BatchPaceText(test.Done, test.Total, test.ElapsedMs).toStdString(), test.Said);
    }
}

} // namespace
