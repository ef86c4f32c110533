/*
 * Checks FollowingBarcodeNumber. The last run of digits counts up and keeps its width until it
 * overflows, while a number without trailing digits gets a 1 appended.
 */
#include "barcode_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(BarcodeNumbersTest, TheTrailingDigitsCountOnKeepingTheirWidth) {
    const struct {
        const char* Last;
        const char* Next;
    } cases[] = {
        {"2026-0007", "2026-0008"}, {"0001", "0002"},     {"A-099", "A-100"}, {"A-999", "A-1000"},
        {"9", "10"},                {"办发12号3", "办发12号4"}, {"ABC", "ABC1"},  {"", "1"},
        {"2026-0009", "2026-0010"},
    };
    for (const auto& [last, next] : cases) EXPECT_EQ(FollowingBarcodeNumber(last), next) << last;
}

} // namespace
