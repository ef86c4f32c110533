// The batch window on real tables read by the real reader: the rows made in
// the formats chosen and dated today, the rows not made shown first with the
// window's message and the report saved, never over the table; a batch that
// cannot begin shown in a box and leaving nothing; the encoding chosen
// reaching the reader; Cancel and closing the window during a run leaving
// every row either whole or not begun.
#include "../window/window_test_environment.h"

#include "batch_report.h"
#include "batch_report_model.h"
#include "batch_window.h"
#include "csv_cell.h"
#include "sqlite_connection.h"

#include "document_record.h"
#include "docx_reader.h"
#include "gbk_codec.h"
#include "picture_decoder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int RunTimeoutMs = 180000;

QString WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The runs' reports in a folder ("批量生成报告 2026-12-13 093015.csv").
QStringList ReportsIn(const QString& folder) {
    return QDir(folder).entryList({QString::fromUtf8(BatchReportStem) + " *.csv"}, QDir::Files,
                                  QDir::Name);
}

// The files in a folder besides the reports.
QStringList DocumentsIn(const QString& folder) {
    QStringList files = FilesIn(folder);
    for (const QString& report : ReportsIn(folder)) files.removeOne(report);
    return files;
}

// The report view's row as shown: 行号, 条码编号, 状态, 文件, 说明.
QStringList ShownRow(const TBatchWindow& window, int row) {
    const QAbstractItemModel* model = window.ReportTable->model();
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->data(model->index(row, column)).toString();
    return cells;
}

// The record of a document whose table gave the number and the issuing unit:
// every other field at the window's start values on `day`.
std::string StartRecord(const std::string& number, const std::string& unit, const QDate& day) {
    TDocumentFields fields;
    fields.BarcodeNumber = number;
    fields.IssuingUnit = Utf8ToGbk(unit, "");
    fields.SecrecyLevel = fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = fields.BarcodeDate =
        day.toString(QStringLiteral("yyyyMMdd")).toStdString();
    return BuildDocumentRecord(fields);
}

std::string SymbolInPng(const QString& path) {
    const trelvanic::test::DecodedSymbol symbol =
        trelvanic::test::DecodePDF417Picture(QImage(path));
    return symbol.Ok ? std::string(symbol.Bytes.begin(), symbol.Bytes.end()) : "(unreadable)";
}

// Answers the message boxes that open while it lives, keeping their texts:
// with the button of the text given, or by accepting the box.
class TMessageBoxes {
public:
    explicit TMessageBoxes(const QString& button = {}) {
        QObject::connect(&FTimer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Texts << box->text();
                for (QAbstractButton* choice : box->buttons())
                    if (choice->text() == button) return choice->click();
                box->accept();
            }
        });
        FTimer.start(10);
    }
    QStringList Texts;

private:
    QTimer FTimer;
};

class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    // Runs with what the window shows and waits for the end.
    void Run() {
        QSignalSpy finished(&Window, &TBatchWindow::BatchFinished);
        ASSERT_TRUE(Window.StartButton->isEnabled());
        Window.StartButton->click();
        EXPECT_TRUE(Window.IsRunning());
        EXPECT_FALSE(Window.StartButton->isEnabled());
        ASSERT_TRUE(finished.wait(RunTimeoutMs)) << "the batch did not finish";
        EXPECT_FALSE(Window.IsRunning());
    }

    // A table of `rows` good documents, numbered C-000, C-001 ...
    QString ManyRows(int rows) {
        std::string csv = "条码编号,发文单位\n";
        for (int row = 0; row < rows; ++row)
            csv += "C-" + QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0')).toStdString() +
                   ",市档案局\n";
        return WriteFile(Folder.filePath("many.csv"), csv);
    }

    // Every row either written with exactly its files or not begun, and
    // nothing else in the folder but the report.
    void ExpectWholeRowsOnly(const QString& output, int rows) {
        const std::vector<TBatchRowResult>& results = Window.Results();
        ASSERT_EQ(results.size(), static_cast<size_t>(rows));
        QStringList expected;
        for (const TBatchRowResult& result : results) {
            SCOPED_TRACE("row " + std::to_string(result.Row));
            ASSERT_NE(result.Status, TBatchStatus::Failed) << result.Message;
            if (result.Status == TBatchStatus::Written) {
                ASSERT_EQ(result.Files, std::vector<std::string>{result.BarcodeNumber + ".docx"});
                expected << QString::fromStdString(result.Files.front());
            } else {
                EXPECT_TRUE(result.Files.empty());
            }
        }
        expected.sort();
        EXPECT_EQ(DocumentsIn(output), expected);
        EXPECT_EQ(ReportsIn(output).size(), 1);
    }

    QTemporaryDir Folder;
    TBatchWindow Window{QString()};
};

TEST_F(BatchWindowTest, MakesTheGoodRowsShowsTheFailedFirstAndSavesTheReport) {
    EXPECT_EQ(Window.windowTitle(), "批量生成");
    EXPECT_TRUE(Window.DocxCheck->isChecked());
    EXPECT_FALSE(Window.StartButton->isEnabled()) << "no table, no folder";
    EXPECT_FALSE(Window.OpenFolderButton->isEnabled());

    // Dropped onto the window, as from a file manager.
    const QString table =
        WriteFile(Folder.filePath("公文.csv"), "条码编号,发文单位\nA-1,市档案局\nA-2,😀\n");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(table)});
    const QPoint inside = Window.rect().center();
    QDragEnterEvent enter(inside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(QDir::fromNativeSeparators(Window.TableEdit->text()), table);

    // A folder that is not there yet is made.
    const QString output = Folder.filePath("输出/批次");
    Window.FolderEdit->setText(QDir::toNativeSeparators(output));
    Window.PngCheck->setChecked(true);
    const QDate before = QDate::currentDate();
    Run();
    const QDate after = QDate::currentDate();

    EXPECT_EQ(DocumentsIn(output), (QStringList{"A-1.docx", "A-1.png"}));
    ASSERT_EQ(ReportsIn(output).size(), 1);
    const std::string record = SymbolInPng(output + "/A-1.png");
    EXPECT_TRUE(record == StartRecord("A-1", "市档案局", before) ||
                record == StartRecord("A-1", "市档案局", after))
        << "the start values are today's: " << record;
    EXPECT_TRUE(trelvanic::test::ReadDocx(output + "/A-1.docx").Error.isEmpty());

    ASSERT_EQ(Window.ReportTable->model()->rowCount(), 2);
    const QStringList failed = ShownRow(Window, 0);
    EXPECT_EQ(failed.mid(0, 4), (QStringList{"3", "A-2", "未生成", ""}));
    EXPECT_EQ(failed[4], QStringLiteral("字段“发文单位”中的字符 \"😀\" (U+1F600) 无法用代码页 936（GBK）表示，请删除或改写它。"));
    EXPECT_EQ(ShownRow(Window, 1), (QStringList{"2", "A-1", "已生成", "A-1.docx; A-1.png", ""}));
    EXPECT_EQ(Window.TableLabel->text(), "读取为 UTF-8，共 2 行");
    EXPECT_EQ(Window.SummaryLabel->text(), "已生成 1 行，1 行未生成");
    EXPECT_EQ(Window.ProgressBar->value(), Window.ProgressBar->maximum());
    EXPECT_TRUE(Window.OpenFolderButton->isEnabled());
    EXPECT_FALSE(Window.CancelButton->isEnabled());

    // The report lists the rows in the table's order, as the command line's does, in the
    // window's words.
    const QString report = ReportsIn(output)[0];
    EXPECT_TRUE(QDateTime::fromString(report.mid(7, 17), QStringLiteral("yyyy-MM-dd HHmmss")).isValid())
        << report.toStdString();
    EXPECT_EQ(ReadFile(output + "/" + report).toStdString(),
              QStringLiteral("\uFEFF行号,条码编号,状态,文件,说明\r\n"
                             "2,A-1,已生成,A-1.docx; A-1.png,\r\n"
                             "3,A-2,未生成,,%1\r\n")
                  .arg(QString::fromStdString(CsvCell(failed[4].toStdString())))
                  .toStdString());
    EXPECT_EQ(Window.SummaryLabel->toolTip(),
              QStringLiteral("报告：%1").arg(QDir::toNativeSeparators(output + "/" + report)));

    // Again into the same folder: nothing is replaced unless asked.
    Run();
    EXPECT_EQ(Window.SummaryLabel->text(), "已生成 0 行，2 行未生成");
    EXPECT_EQ(ShownRow(Window, 0)[1], "A-1") << "row order within the failed rows";
    EXPECT_TRUE(ShownRow(Window, 0)[4].contains("A-1.docx"))
        << ShownRow(Window, 0)[4].toStdString();
    Window.OverwriteCheck->setChecked(true);
    Window.PngCheck->setChecked(false);
    Window.SvgCheck->setChecked(true);
    Window.PbmCheck->setChecked(true);
    Run();
    EXPECT_EQ(Window.SummaryLabel->text(), "已生成 1 行，1 行未生成");
    EXPECT_EQ(ShownRow(Window, 1)[3], "A-1.docx; A-1.svg; A-1.pbm");
    EXPECT_EQ(DocumentsIn(output), (QStringList{"A-1.docx", "A-1.pbm", "A-1.png", "A-1.svg"}));
    // Every run's report is kept.
    const QStringList reports = ReportsIn(output);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports.contains(report));
    EXPECT_TRUE(ReadFile(output + "/" + report).contains("A-1.docx; A-1.png"));
}

TEST_F(BatchWindowTest, TheEncodingChosenIsTheOneRead) {
    const QString table =
        WriteFile(Folder.filePath("gbk.csv"), Utf8ToGbk("条码编号,发文单位\nG-1,市档案局\n", ""));
    Window.SetTableFile(table);
    const struct {
        QString Choice;
        QString Shown; // empty: the table cannot be read so
    } cases[] = {
        {"自动识别", "读取为 GBK，共 1 行"},
        {"GBK", "读取为 GBK，共 1 行"},
        {"UTF-8", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Choice.toStdString());
        const QString output = Folder.filePath(test.Choice);
        Window.FolderEdit->setText(output);
        Window.EncodingBox->setCurrentText(test.Choice);
        TMessageBoxes boxes;
        Run();
        if (test.Shown.isEmpty()) {
            ASSERT_EQ(boxes.Texts.size(), 1);
            EXPECT_TRUE(boxes.Texts[0].contains("gbk.csv")) << boxes.Texts[0].toStdString();
            EXPECT_FALSE(QDir(output).exists());
        } else {
            EXPECT_EQ(boxes.Texts, QStringList());
            EXPECT_EQ(Window.TableLabel->text(), test.Shown);
            EXPECT_EQ(DocumentsIn(output), QStringList{"G-1.docx"});
            EXPECT_EQ(ReportsIn(output).size(), 1);
        }
    }
}

TEST_F(BatchWindowTest, ABatchThatCannotBeginIsShownInABoxAndLeavesNothing) {
    const QString blocked = WriteFile(Folder.filePath("a file"), "not a folder");
    const struct {
        QString Table;
        QString Output;
        QString Named; // in the message
    } cases[] = {
        {Folder.filePath("missing.csv"), Folder.filePath("out1"), "missing.csv"},
        {WriteFile(Folder.filePath("twice.csv"), "条码编号,barcode-number\nA-1,A-2\n"),
         Folder.filePath("out2"), "条码编号"},
        {WriteFile(Folder.filePath("good.csv"), "条码编号\nA-1\n"), blocked + "/out", "a file"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Table.toStdString() + " -> " + test.Output.toStdString());
        Window.SetTableFile(test.Table);
        Window.FolderEdit->setText(test.Output);
        TMessageBoxes boxes;
        Run();
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].startsWith("无法批量生成。\n")) << boxes.Texts[0].toStdString();
        EXPECT_TRUE(boxes.Texts[0].contains(test.Named)) << boxes.Texts[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(test.Output));
        EXPECT_EQ(Window.ReportTable->model()->rowCount(), 0);
        EXPECT_EQ(Window.SummaryLabel->text(), "");
        EXPECT_FALSE(Window.OpenFolderButton->isEnabled());
        EXPECT_TRUE(Window.StartButton->isEnabled());
    }
}

// A column the batch does not know is listed, and the clerk chooses: without
// it the rows are written as if it were not there, or nothing is written.
TEST_F(BatchWindowTest, UnknownColumnsAreListedAndTheClerkChoosesToGoOnWithoutThem) {
    const QString table = WriteFile(Folder.filePath("columns.csv"), "条码编号,备注,\nA-1,红,x\n");
    Window.SetTableFile(table);
    {
        Window.FolderEdit->setText(Folder.filePath("stopped"));
        TMessageBoxes boxes(QApplication::translate("QPlatformTheme", "Cancel"));
        Run();
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(boxes.Texts[0], QStringLiteral("表格中有 2 列的列名不是公文的字段：“备注”、（没有列名的列）。"));
        EXPECT_FALSE(QFileInfo::exists(Folder.filePath("stopped")));
        EXPECT_EQ(Window.TableLabel->text(), QStringLiteral("未生成：表格中有不是字段的列。"));
        EXPECT_TRUE(Window.StartButton->isEnabled());
    }
    Window.FolderEdit->setText(Folder.filePath("out"));
    TMessageBoxes boxes(QStringLiteral("不使用这些列，继续"));
    Run();
    EXPECT_EQ(boxes.Texts.size(), 1);
    ASSERT_EQ(Window.Results().size(), 1u);
    EXPECT_EQ(Window.Results()[0].Status, TBatchStatus::Written) << Window.Results()[0].Message;
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath("out/A-1.docx")));
}

TEST_F(BatchWindowTest, CancelLeavesEveryRowWholeOrNotBegun) {
    // A row takes a millisecond or two: enough of them that Cancel lands mid-way.
    constexpr int rows = 1000;
    Window.SetTableFile(ManyRows(rows));
    const QString output = Folder.filePath("out");
    Window.FolderEdit->setText(output);
    Window.SetThreadCount(1);

    QSignalSpy finished(&Window, &TBatchWindow::BatchFinished);
    Window.StartButton->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window.ProgressBar->maximum() == rows && Window.ProgressBar->value() > 0; },
        RunTimeoutMs));
    EXPECT_EQ(Window.TableLabel->text(), "读取为 UTF-8，共 1000 行");
    EXPECT_TRUE(Window.ProgressLabel->text().startsWith("已完成 "))
        << Window.ProgressLabel->text().toStdString();
    ASSERT_TRUE(Window.CancelButton->isEnabled());
    Window.CancelButton->click();
    EXPECT_FALSE(Window.CancelButton->isEnabled());
    ASSERT_TRUE(finished.wait(RunTimeoutMs));

    ExpectWholeRowsOnly(output, rows);
    size_t cancelled = 0;
    for (const TBatchRowResult& result : Window.Results())
        cancelled += result.Status == TBatchStatus::Cancelled;
    const size_t written = rows - cancelled;
    EXPECT_GT(cancelled, 0u);
    EXPECT_GT(written, 0u);
    // The cancelled rows first, each kind in row order.
    for (size_t i = 0; i < Window.Results().size(); ++i) {
        const TBatchRowResult& result = Window.Results()[i];
        EXPECT_EQ(result.Status, i < cancelled ? TBatchStatus::Cancelled : TBatchStatus::Written);
        if (i > 0 && i != cancelled) {
            EXPECT_GT(result.Row, Window.Results()[i - 1].Row);
        }
    }
    EXPECT_EQ(ShownRow(Window, 0)[2], "已取消");
    EXPECT_EQ(Window.SummaryLabel->text(),
              QStringLiteral("已生成 %1 行，%2 行已取消").arg(written).arg(cancelled));
    EXPECT_EQ(Window.ProgressLabel->text(), "已取消");
}

TEST_F(BatchWindowTest, ClosingDuringARunStopsItAndWaitsForTheWorker) {
    constexpr int rows = 1000;
    Window.SetTableFile(ManyRows(rows));
    const QString output = Folder.filePath("out");
    Window.FolderEdit->setText(output);
    Window.SetThreadCount(2);

    QSignalSpy finished(&Window, &TBatchWindow::BatchFinished);
    Window.StartButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.ProgressBar->value() > 0; }, RunTimeoutMs));
    Window.close();
    EXPECT_FALSE(Window.IsRunning()) << "the worker is waited for";
    // The run reports nothing more, though its end may have been on its way.
    QTest::qWait(200);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(Window.CancelButton->isEnabled());
    EXPECT_TRUE(Window.StartButton->isEnabled());

    // What was written is whole, and the report says which rows.
    ASSERT_EQ(ReportsIn(output).size(), 1);
    const QByteArray report = ReadFile(output + "/" + ReportsIn(output)[0]);
    QStringList expected = ReportsIn(output);
    for (const QByteArray& line : report.split('\n').mid(1)) {
        if (line.contains(",已生成,")) {
            expected << QString::fromUtf8(line.split(',')[3]);
        } else if (!line.isEmpty()) {
            EXPECT_TRUE(line.contains(",已取消,")) << line.toStdString();
        }
    }
    expected.sort();
    EXPECT_EQ(report.count('\n'), rows + 1);
    EXPECT_EQ(FilesIn(output), expected);
}

TEST_F(BatchWindowTest, WrittenRowsAreRegisteredAsSent) {
    const std::string store = Folder.filePath("register.sqlite3").toStdString();
    Window.UseRegister(std::make_unique<TOfficeRegister>(std::make_unique<TSqliteConnection>(store)), "发文员");
    const QString table = ManyRows(3);
    Window.TableEdit->setText(table);
    Window.FolderEdit->setText(Folder.filePath("first"));
    Run();
    EXPECT_EQ(Window.SummaryLabel->text(), "已生成 3 行，已登记 3 份发文");
    // The same table again: the register has them.
    Window.FolderEdit->setText(Folder.filePath("again"));
    Run();
    EXPECT_TRUE(Window.SummaryLabel->text().startsWith("已生成 3 行，已登记 0 份发文，3 份登记簿中已有（见 "))
        << Window.SummaryLabel->text().toStdString();

    TOfficeRegister office(std::make_unique<TSqliteConnection>(store));
    const std::vector<TRegisterEntry> entries = office.List({});
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Direction, TDirection::Sent);
        EXPECT_EQ(entries[i].Source.Kind, TSourceKind::Batch);
        EXPECT_EQ(entries[i].Source.File, table.toStdString());
        EXPECT_EQ(entries[i].Source.Row, static_cast<int64_t>(i + 2));
        EXPECT_EQ(entries[i].RegisteredBy, "发文员");
    }
}

} // namespace
