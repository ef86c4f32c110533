// The CSV cells of the reports: what a spreadsheet would run or split is
// kept as text, and control characters are shown, not written raw.
#include "csv_cell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CsvCellTest, KeepsFormulasAndControlCharactersFromTheSpreadsheet) {
    const struct {
        std::string Value;
        std::string Cell;
    } cases[] = {
        {"0001", "0001"},
        {"-12.5", "-12.5"},
        {"2026-12-13", "2026-12-13"},
        {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
        {"+1", "'+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-1+2", "'-1+2"},
        // A leading tab is a trigger too; shown as \x09 it no longer leads.
        {"\t=1+1", "\\x09=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"a\x01" "b\x7F", "a\\x01b\\x7F"},
        {"\x1B[31mred", "\\x1B[31mred"},
        {"A,1", "\"A,1\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"办公厅", "办公厅"},
        // Bytes that are not UTF-8 (a GBK file name) and C1 controls, shown.
        {"\xB9\xAB.pdf", "\\xB9\\xAB.pdf"},
        {"a\xC2\x9B" "2J", "a\\xC2\\x9B2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(CsvCell(c.Value), c.Cell);
    }
}

} // namespace
