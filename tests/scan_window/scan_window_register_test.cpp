// The reading window registers what it reads: each row says its entry or the
// entry it repeats, the rows of earlier days are in the register, and a
// repeat is registered anyway when the clerk says so.
#include "scan_window_fixtures.h"
#include "window_test_environment.h"

#include "sqlite_connection.h"

#include <QDate>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace trelvanic::test;

namespace {

// Reads the register column's display text through the table's model, as the clerk sees it.
QString RegisterCell(const TScanWindow& window, int row) {
    const QAbstractItemModel* model = window.ScanTable->model();
    return model->data(model->index(row, ScanRegisterColumn)).toString();
}

// Documents of one unit told apart by their numbers.
std::string Record(std::string_view barcode, std::string_view number) {
    std::array<std::string, 14> values = DocumentValues(barcode);
    // Index 3 is the document number, so records that share a barcode but differ here stay
    // distinct.
    values[3] = number;
    return BuildDocumentRecord(FieldsOf(values));
}

// Each call opens a new connection on the same file in the test's folder, so a later window sees
// what an earlier one registered.
std::unique_ptr<TOfficeRegister> OpenRegister(const QTemporaryDir& folder) {
    return std::make_unique<TOfficeRegister>(
        std::make_unique<TSqliteConnection>(folder.filePath("register.sqlite3").toStdString()));
}

TEST(ScanWindowRegisterTest, RowsAreRegisteredOnceAndRepeatsMarked) {
    QTemporaryDir folder;
    // The third page repeats the first record exactly, so it is marked as a repeat of entry 0001
    // instead of being registered.
    const QString stack = WriteTestFile(
        folder, "收文.pdf", SymbolPdf({Record("A-0001", "国办发〔2026〕1号"), Record("B-0001", "国办发〔2026〕2号"),
                   Record("A-0001", "国办发〔2026〕1号")}));
    // Entry numbers are prefixed with the current year, as in "2026-0001" for a run in 2026.
    const QString year = QString::number(QDate::currentDate().year());
    {
        TScanWindow window;
        window.UseRegister(OpenRegister(folder), "收文员");
        EXPECT_EQ(window.ScanTable->model()->headerData(ScanRegisterColumn, Qt::Horizontal).toString(), "登记");
        ReadAndWait(window, {stack});
        ASSERT_EQ(window.Rows().size(), 3u);
        EXPECT_EQ(RegisterCell(window, 0), "已登记 " + year + "-0001");
        EXPECT_EQ(RegisterCell(window, 1), "已登记 " + year + "-0002");
        EXPECT_EQ(RegisterCell(window, 2), "重复：见 " + year + "-0001");
    }
    // Another day, another window: the register remembers.
    TScanWindow window;
    window.UseRegister(OpenRegister(folder), "收文员");
    ReadAndWait(window, {stack});
    // Even the B record is a repeat now: the second window adds no entries of its own.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(RegisterCell(window, row).startsWith("重复：见 ")) << row;

    window.ScanTable->selectRow(1);
    // Registers row 1 once more as a new entry, 0003, marked as a repeat. Row 0 keeps its repeat
    // note.
    window.RegisterSelectedAgain();
    EXPECT_EQ(RegisterCell(window, 1), "已登记 " + year + "-0003（重复登记）");
    EXPECT_TRUE(RegisterCell(window, 0).startsWith("重复：见 "));

    TOfficeRegister office(std::make_unique<TSqliteConnection>(folder.filePath("register.sqlite3").toStdString()));
    const std::vector<TRegisterEntry> entries = office.List({});
    // Three entries: two from the first window and the one registered again. The last one points
    // at B's entry, the second.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Source.Kind, TSourceKind::Scan);
    EXPECT_EQ(entries[0].Source.File, stack.toStdString());
    EXPECT_EQ(entries[0].Source.Page, 1);
    EXPECT_EQ(entries[0].RegisteredBy, "收文员");
    EXPECT_EQ(entries[2].RepeatOf, entries[1].Id);
}

TEST(ScanWindowRegisterTest, WithoutARegisterNothingIsSaidOfRegistering) {
    QTemporaryDir folder;
    const QString png = WriteTestFile(folder, "a.png", SymbolPng(DocumentRecord("A-0001")));
    TScanWindow window;
    ReadAndWait(window, {png});
    ASSERT_EQ(window.Rows().size(), 1u);
    EXPECT_EQ(RegisterCell(window, 0), "");
    // With no register the re-register action stays disabled.
    EXPECT_FALSE(window.RegisterAgainAction->isEnabled());
}

} // namespace
