// The batch's file names against the straightforward way of making them
// (try "stem", "stem (2)", "stem (3)" ... from the start for every row), on
// seeded random tables full of repeats, case variants and numbers typed to
// look like a copy; and a table repeating one number throughout.
#include "ascii_text.h"
#include "batch_names.h"
#include "document_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

std::vector<std::string> StraightforwardStems(const std::vector<TNamedRow>& rows) {
    std::vector<std::string> stems;
    std::unordered_set<std::string> taken;
    for (const TNamedRow& row : rows) {
        const std::string base = row.BarcodeNumber.empty() ? "row-" + std::to_string(row.Row)
                                                           : DocumentFileStem(row.BarcodeNumber);
        std::string stem = base;
        for (int copy = 2; !taken.insert(AsciiLower(stem)).second; ++copy)
            stem = base + " (" + std::to_string(copy) + ")";
        stems.push_back(stem);
    }
    return stems;
}

TEST(BatchFileStemsTest, NamesAreTheStraightforwardOnes) {
    const std::vector<std::string> numbers = {"A",      "a",     "A (2)", "a (3)", "A (2) (2)",
                                              "",       "row-3", "B/1",   "b_1",   "A (10)",
                                              "A (02)", "A(2)",  "a (2)", "row-12"};
    std::mt19937 random(20261213);
    for (int table = 0; table < 200; ++table) {
        std::vector<TNamedRow> rows;
        const size_t size = random() % 60;
        for (size_t i = 0; i < size; ++i)
            rows.push_back({i + 2, numbers[random() % numbers.size()]});
        SCOPED_TRACE("table " + std::to_string(table));
        EXPECT_EQ(BatchFileStems(rows), StraightforwardStems(rows));
    }
}

// 100,000 rows of one number took about nine minutes when every repeat
// tried the copies from "(2)" on.
TEST(BatchFileStemsTest, ATableRepeatingOneNumberIsNamedInOrder) {
    std::vector<TNamedRow> rows;
    for (size_t i = 0; i < 100000; ++i)
        rows.push_back({i + 2, i % 2 == 0 ? "X-1" : "x-1"});
    const std::vector<std::string> stems = BatchFileStems(rows);
    ASSERT_EQ(stems.size(), rows.size());
    EXPECT_EQ(stems[0], "X-1");
    for (size_t i = 1; i < stems.size(); ++i)
        ASSERT_EQ(stems[i], rows[i].BarcodeNumber + " (" + std::to_string(i + 1) + ")");
}

} // namespace
