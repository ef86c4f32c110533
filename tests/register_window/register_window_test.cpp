// The register window over a real SQLite register: the search narrows the
// rows as the clerk types, with the direction and the dates; the notes are
// edited in place and stay, a failed save reverts; the export holds every
// entry found as a spreadsheet reads it; the table fetches its rows a page
// at a time; an entry opens whole with its symbol drawn from its record; a
// store that cannot be opened is named and the window still opens.
#include "window_test_environment.h"

#include "entry_dialog.h"
#include "pdf417_decoder.h"
#include "register_window_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <set>

using namespace trelvanic::test;

namespace {

QStringList Column(const TRegisterWindow& window, int column) {
    QStringList cells;
    const QAbstractItemModel* model = window.EntryTable->model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->data(model->index(row, column)).toString();
    return cells;
}

// The search runs once the typing pauses: waits for the rows' numbers.
void ExpectRowsSoon(const TRegisterWindow& window, const QStringList& ids) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return Column(window, RegisterIdColumn) == ids; }, 30000));
    EXPECT_EQ(Column(window, RegisterIdColumn), ids);
}

class RegisterWindowTest : public ::testing::Test {
protected:
    void Show(TRegisterWindow& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Three received in March and April and one sent in April.
    void RegisterFour() {
        Store.Register({{"2026-0101", "江南省人民政府办公厅", "江南政办发〔2026〕3号",
                         "关于做好年度档案归档工作的通知"}},
                       TDirection::Received, Noon(2026, 3, 5));
        Store.Register({{"2026-0102", "江南省财政厅", "江南财发〔2026〕8号",
                         "关于下达2026年专项资金的通知\n（第二批）"}},
                       TDirection::Received, Noon(2026, 4, 2));
        Store.Register({{"2026-0103", "江南省教育厅", "江南教发〔2026〕11号",
                         "关于开展校园安全检查的通知"}},
                       TDirection::Received, Noon(2026, 4, 20));
        Store.Register({{"2026-0201", "北川市人民政府", "北政发〔2026〕2号",
                         "关于报送档案工作总结的报告"}},
                       TDirection::Sent, Noon(2026, 4, 21));
    }

    TTestRegister Store;
};

TEST_F(RegisterWindowTest, SearchDirectionAndDatesNarrowTheRows) {
    RegisterFour();
    TRegisterWindow window(Store.Settings(), nullptr);
    Show(window);
    // Newest first, every column the ledger's.
    EXPECT_EQ(Column(window, RegisterIdColumn), QStringList({"4", "3", "2", "1"}));
    EXPECT_EQ(Column(window, RegisterDirectionColumn), QStringList({"发文", "收文", "收文", "收文"}));
    EXPECT_EQ(Column(window, RegisterNumberColumn),
              QStringList({"2026-0001", "2026-0003", "2026-0002", "2026-0001"}));
    EXPECT_EQ(Column(window, RegisterTitleColumn)[2], "关于下达2026年专项资金的通知");
    EXPECT_EQ(Column(window, RegisterUnitColumn)[1], "江南省教育厅");
    EXPECT_EQ(Column(window, RegisterTimeColumn)[3], "2026-03-05 12:00");

    // As the clerk types: the rows follow once the typing pauses.
    window.SearchEdit->setFocus();
    Type(window.SearchEdit, QStringLiteral("档案"));
    ExpectRowsSoon(window, {"4", "1"});
    Type(window.SearchEdit, QStringLiteral("归档"));
    ExpectRowsSoon(window, {"1"});
    window.SearchEdit->clear();
    // The document number and the barcode number are searched too.
    Type(window.SearchEdit, QStringLiteral("财发"));
    ExpectRowsSoon(window, {"2"});
    window.SearchEdit->clear();
    ExpectRowsSoon(window, {"4", "3", "2", "1"});

    window.DirectionBox->setCurrentIndex(2);
    EXPECT_EQ(Column(window, RegisterIdColumn), QStringList({"4"}));
    window.DirectionBox->setCurrentIndex(1);
    EXPECT_EQ(Column(window, RegisterIdColumn), QStringList({"3", "2", "1"}));

    // April's ledger, from any day of it.
    window.FromEdit->setDate(QDate(2026, 4, 15));
    window.ToEdit->setDate(QDate(2026, 4, 15));
    EXPECT_EQ(window.Model()->rowCount(), 3) << "the dates apply once ticked";
    window.MonthButton->click();
    EXPECT_TRUE(window.DateCheck->isChecked());
    EXPECT_EQ(window.FromEdit->date(), QDate(2026, 4, 1));
    EXPECT_EQ(window.ToEdit->date(), QDate(2026, 4, 30));
    EXPECT_EQ(Column(window, RegisterIdColumn), QStringList({"3", "2"}));
    window.DirectionBox->setCurrentIndex(0);
    EXPECT_EQ(Column(window, RegisterIdColumn), QStringList({"4", "3", "2"}));
    window.DateCheck->setChecked(false);
    EXPECT_EQ(window.Model()->rowCount(), 4);
    EXPECT_EQ(window.Model()->Total(), 4);
}

TEST_F(RegisterWindowTest, NotesEditedInPlaceStayAndAFailedSaveReverts) {
    RegisterFour();
    {
        TRegisterWindow window(Store.Settings(), nullptr);
        Show(window);
        // Entry 2 is the third row: typed into its 办理情况 and Enter.
        const QModelIndex handling = window.Model()->index(2, RegisterHandlingColumn);
        window.EntryTable->setFocus();
        window.EntryTable->setCurrentIndex(handling);
        QTest::keyClick(window.EntryTable, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "no editor opened";
        Type(editor, QStringLiteral("已阅，转财务处办理"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits once the key is handled.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window.Model()->data(handling).toString() == "已阅，转财务处办理"; }));
        EXPECT_TRUE(window.Model()->setData(window.Model()->index(2, RegisterSignedByColumn),
                                            QStringLiteral("李红")));
    }
    TRegisterWindow reopened(Store.Settings(), nullptr);
    Show(reopened);
    EXPECT_EQ(Column(reopened, RegisterHandlingColumn)[2], "已阅，转财务处办理");
    EXPECT_EQ(Column(reopened, RegisterSignedByColumn)[2], "李红");
    const TRegisterEntry saved = Store.Entries()[1];
    EXPECT_EQ(saved.Handling, "已阅，转财务处办理");

    // The register refuses the change: the clerk is told, the cell shows what it holds.
    ConnectToStore(Store.Path.toStdString())
        ->RunScript("CREATE TRIGGER refuse BEFORE UPDATE ON register_entries "
                    "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    QSignalSpy shown(&reopened, &TRegisterWindow::MessageShown);
    const QModelIndex handling = reopened.Model()->index(2, RegisterHandlingColumn);
    EXPECT_FALSE(reopened.Model()->setData(handling, QStringLiteral("已办结")));
    ASSERT_EQ(shown.size(), 1);
    const QString message = shown[0][0].toString();
    EXPECT_TRUE(message.contains("未能保存") && message.contains("refused by the test"))
        << message.toStdString();
    EXPECT_EQ(reopened.Model()->data(handling).toString(), "已阅，转财务处办理");
    EXPECT_EQ(Store.Entries()[1].Handling, "已阅，转财务处办理");
    auto* box = reopened.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), message);
    box->close();
}

TEST_F(RegisterWindowTest, TheExportHoldsEveryEntryFoundAsASpreadsheetReadsIt) {
    // More than a page, of which the view has fetched only the first.
    std::vector<TDocument> many;
    for (int n = 1; n <= 250; ++n) many.push_back(NumberedDocument(n));
    Store.Register(many, TDirection::Received, Noon(2026, 5, 6));
    RegisterFour();
    TRegisterWindow window(Store.Settings(), nullptr);
    Show(window);
    window.SearchEdit->setText(QStringLiteral("档案"));
    window.ApplyFilter();
    ASSERT_EQ(window.Model()->Total(), 252);
    ASSERT_EQ(window.Model()->rowCount(), 200);
    while (window.Model()->canFetchMore({})) window.Model()->fetchMore({});
    const QStringList shown = Column(window, RegisterIdColumn);
    ASSERT_EQ(shown.size(), 252);

    const QString path = Store.Folder.filePath(QStringLiteral("收发文登记簿.xlsx"));
    window.ExportWorkbook(path);
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(sheet.title)\n"
                                 "for row in sheet.iter_rows(values_only=True):\n"
                                 "    print('\\t'.join('' if v is None else str(v) for v in row))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0);
    QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.takeFirst(), "收发文登记簿");
    const QStringList header = lines.takeFirst().split(u'\t');
    EXPECT_EQ(header.mid(0, 3), QStringList({"序号", "收发", "编号"}));
    const qsizetype title = header.indexOf(QStringLiteral("文件标题"));
    ASSERT_GE(title, 0);
    // The ledger's order is the order of registration; the rows are those the view shows.
    QStringList exported;
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        exported << cells[0];
        EXPECT_TRUE(cells[title].contains("档案")) << line.toStdString();
    }
    QStringList oldestFirst(shown.rbegin(), shown.rend());
    EXPECT_EQ(exported, oldestFirst);

    // The CSV holds the same.
    const QString csv = Store.Folder.filePath(QStringLiteral("登记簿.csv"));
    window.ExportCsv(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("\r\n")), 253);
}

TEST_F(RegisterWindowTest, TheTableFetchesAPageAtATime) {
    std::vector<TDocument> many;
    for (int n = 1; n <= 1000; ++n) many.push_back(NumberedDocument(n));
    Store.Register(many, TDirection::Received);
    TRegisterWindow window(Store.Settings(), nullptr);
    TRegisterTableModel& model = *window.Model();
    EXPECT_EQ(model.Total(), 1000);
    EXPECT_EQ(model.rowCount(), TRegisterTableModel::PageSize);

    // Another clerk registers while this one scrolls: what it pushes down is not shown twice.
    Store.Register({NumberedDocument(1001)}, TDirection::Received);
    std::vector<int> counts;
    while (model.canFetchMore({})) {
        model.fetchMore({});
        counts.push_back(model.rowCount());
    }
    // The first of each later page came round again, until the last entry.
    EXPECT_EQ(counts, std::vector<int>({399, 599, 799, 999, 1000}));
    std::set<int64_t> ids;
    int64_t previous = INT64_MAX;
    for (int row = 0; row < model.rowCount(); ++row) {
        const int64_t id = model.EntryAt(row).Id;
        EXPECT_LT(id, previous);
        previous = id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_EQ(*ids.begin(), 1);

    // Refreshed, the new entry leads and only a page is held again.
    window.RefreshAction->trigger();
    EXPECT_EQ(model.Total(), 1001);
    EXPECT_EQ(model.rowCount(), TRegisterTableModel::PageSize);
    EXPECT_EQ(model.EntryAt(0).Id, 1001);
}

TEST_F(RegisterWindowTest, AnEntryOpensWholeWithItsSymbolAndTheHistoryOfItsNotes) {
    RegisterFour();
    TRegisterWindow window(Store.Settings(), nullptr);
    Show(window);
    ASSERT_TRUE(window.Model()->setData(window.Model()->index(2, RegisterSignedByColumn),
                                        QStringLiteral("李红")));
    // Enter on the row opens it.
    window.EntryTable->setFocus();
    window.EntryTable->setCurrentIndex(window.Model()->index(2, RegisterUnitColumn));
    QTest::keyClick(window.EntryTable, Qt::Key_Return);
    auto* dialog = window.findChild<TEntryDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->windowTitle().contains("收文 2026-0002")) << dialog->windowTitle().toStdString();

    QStringList values;
    for (const QLabel* label : dialog->Values->findChildren<QLabel*>()) values << label->text();
    const QString all = values.join(u'|');
    for (const char* expected : {"条码编号：", "2026-0102", "发文单位：", "江南省财政厅", "文件标题：",
                                 "关于下达2026年专项资金的通知\n（第二批）", "条码制作日期：",
                                 "自定义字段：", "来源：", "命令行", "登记人：", "录入员", "签收人：",
                                 "李红"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;

    ASSERT_EQ(dialog->HistoryTable->rowCount(), 1);
    EXPECT_EQ(dialog->HistoryTable->item(0, 1)->text(), "王文书");
    EXPECT_EQ(dialog->HistoryTable->item(0, 2)->text(), "签收人");
    EXPECT_EQ(dialog->HistoryTable->item(0, 4)->text(), "李红");

    // The symbol drawn from the record reads back as the record, byte for byte.
    const QImage symbol = dialog->SymbolLabel->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(symbol.isNull());
    const DecodedSymbol decoded =
        DecodePDF417Image(symbol.constBits(), symbol.width(), symbol.height(),
                          static_cast<int>(symbol.bytesPerLine()));
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(std::string(decoded.Bytes.begin(), decoded.Bytes.end()), Store.Entries()[1].Record);
    dialog->close();
}

TEST_F(RegisterWindowTest, AStoreThatCannotBeOpenedIsNamedAndTheWindowStillOpens) {
    // A folder where the file would be is a file.
    QFile blocker(Store.Folder.filePath(QStringLiteral("occupied")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/register.sqlite3");
    TRegisterWindow window({path, QStringLiteral("王文书")}, nullptr);
    Show(window);
    EXPECT_FALSE(window.IsStoreOpen());
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("无法打开登记簿") && box->text().contains(path))
        << box->text().toStdString();
    box->close();
    EXPECT_EQ(window.Model()->rowCount(), 0);
    EXPECT_TRUE(window.SettingsAction->isEnabled());
    EXPECT_FALSE(window.WedgeEdit->isEnabled());

    // Pointed at a good store, it shows it.
    RegisterFour();
    window.ApplySettings(Store.Settings());
    EXPECT_TRUE(window.IsStoreOpen());
    EXPECT_EQ(window.Model()->rowCount(), 4);
    EXPECT_TRUE(window.WedgeEdit->isEnabled());
}

TEST_F(RegisterWindowTest, SettingsAreKeptInTheProgramsSettings) {
    const TRegisterSettings initial = LoadRegisterSettings();
    EXPECT_EQ(initial.Store, "");
    EXPECT_EQ(initial.Clerk.toStdString(), CurrentUserName());
    SaveRegisterSettings({Store.Path, QStringLiteral("王文书")});
    const TRegisterSettings saved = LoadRegisterSettings();
    EXPECT_EQ(saved.Store, Store.Path);
    EXPECT_EQ(saved.Clerk, "王文书");
    // A window opened without settings uses them.
    RegisterFour();
    TRegisterWindow window;
    EXPECT_EQ(window.Model()->rowCount(), 4);
    SaveRegisterSettings(initial);
}

} // namespace
