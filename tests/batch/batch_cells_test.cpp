// A row's cells checked before its files are made: a number whose digits the
// spreadsheet lost (the table's problem) and a value outside the window's
// fixed lists are the row's error, naming what is wrong; the other rows go on.
#include "batch_columns.h"
#include "batch_run.h"

#include "exception.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the message CheckRowCells throws for the row, or an empty string when it accepts the
// row. The empty string matches a case's empty Error.
std::string ErrorOf(const TTableRow& row, const std::vector<size_t>& columns) {
    try {
        CheckRowCells(row, columns);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(BatchCellsTest, ValuesOutsideTheFixedListsAndLostDigitsAreTheRowsError) {
    // FieldColumns gives each header its field's index, which tells CheckRowCells which cell holds
    // which field.
    const std::vector<size_t> columns = FieldColumns({"条码编号", "秘密等级", "紧急程度", "公文"});
    struct Case {
        const char* Name;
        TTableRow Row;
        std::string Error; // empty: the row is taken
    };
    // The secrecy list as the message spells it out, with empty accepted as one more value.
    const std::string secrecy = "\"无\", \"秘密\", \"机密\", \"绝密\", or empty.";
    // A row is its row number, its cells and optionally a problem the table reader already found.
    // The last case sets both a lost-digits problem and an unlisted secrecy level, and expects
    // only the table's problem to be reported.
    const Case cases[] = {
        {"listed values", {2, {"A-1", "机密", "特提", "a.docx"}}, ""},
        {"the lists' every entry, the separator the window shows too",
         {2, {"A-1", "无", "-------"}},
         ""},
        {"empty cells, a document's values then stand", {2, {"A-1", "", "", "a.docx"}}, ""},
        {"no such secrecy level",
         {2, {"A-1", "内部"}},
         "The field \"秘密等级\" holds \"内部\", which is none of the values the window offers: " +
             secrecy},
        {"a blank around a listed value is not the value",
         {2, {"A-1", "秘密 "}},
         "The field \"秘密等级\" holds \"秘密 \", which is none of the values the window offers: " +
             secrecy},
        {"no such urgency, each allowed value named once",
         {2, {"A-1", "", "急"}},
         "The field \"紧急程度\" holds \"急\", which is none of the values the window offers: "
         "\"无\", \"急件\", \"特急\", \"-------\", \"平急\", \"加急\", \"特提\", or empty."},
        {"the table's problem comes first",
         {3, {"2.0261213E+19", "内部"}, "Cell A3 holds the number 2.0261213E+19."},
         "Cell A3 holds the number 2.0261213E+19."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ErrorOf(c.Row, columns), c.Error);
    }
}

// RunBatch goes on past failing rows. Row 3 fails with the table's problem, row 4 fails with the
// unlisted secrecy level, and only row 2 is written.
TEST(BatchCellsTest, TheBatchReportsTheRowsErrorAndWritesTheOthers) {
    TTable table;
    table.Header = {"条码编号", "秘密等级"};
    table.Rows = {{2, {"A-1", "秘密"}},
                  {3, {"2.0261213E+19", ""}, "Cell A3 holds the number 2.0261213E+19."},
                  {4, {"A-3", "内部"}}};
    QTemporaryDir dir;
    TBatchOptions options;
    options.OutputFolder = dir.path().toStdString();
    // SVG alone means one file per written row.
    options.Formats = {TBatchFormat::Svg};
    const std::vector<TBatchRowResult> results = RunBatch(table, options);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Status, TBatchStatus::Written) << results[0].Message;
    EXPECT_EQ(results[1].Status, TBatchStatus::Failed);
    EXPECT_EQ(results[1].Message, "Cell A3 holds the number 2.0261213E+19.");
    EXPECT_EQ(results[2].Status, TBatchStatus::Failed);
    EXPECT_TRUE(results[2].Message.starts_with("The field \"秘密等级\" holds \"内部\""))
        << results[2].Message;
    // A folder holding exactly one file shows the failed rows wrote nothing, not even part of
    // their output.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"A-1.svg"});
}

} // namespace
