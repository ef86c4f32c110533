// How the batch window is reached without a change to the main window's
// layout: Ctrl+B on the main window opens one batch window, raised when it is
// open, whose files go where the export puts its documents; closing the main
// window ends a run and closes it; the program takes --batch with a table.
#include "../window/main_window_keys.h"

#include "Unit2d.h"
#include "batch_runner.h"
#include "batch_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

class BatchWindowAccessTest : public trelvanic::test::MainWindowKeysTest {
protected:
    TBatchWindow* PressCtrlB(QWidget* focus) {
        PressCtrl(focus, Qt::Key_B);
        return Form.findChild<TBatchWindow*>();
    }
};

TEST_F(BatchWindowAccessTest, CtrlBOpensOneBatchWindowAndRaisesIt) {
    const QSize designed = Form.size();
    EXPECT_EQ(Form.findChild<TBatchWindow*>(), nullptr);

    TBatchWindow* opened = PressCtrlB(Form.Edit1);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(opened->windowTitle(), "批量生成");
    EXPECT_TRUE(QTest::qWaitForWindowActive(opened));
    EXPECT_EQ(QDir::fromNativeSeparators(opened->FolderEdit->text()),
              TApplication::DocumentPlacement().Folder);

    // Again, from a memo, with the batch window minimised: the same window.
    opened->showMinimized();
    EXPECT_EQ(PressCtrlB(Form.Memo1), opened);
    EXPECT_EQ(Form.findChildren<TBatchWindow*>().size(), 1);
    EXPECT_FALSE(opened->isMinimized());
    EXPECT_TRUE(opened->isVisible());

    // Closed, it is gone; the next one goes to the export's default folder
    // when the command line named none.
    opened->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form.findChildren<TBatchWindow*>().isEmpty(); }));
    {
        const TDocumentFolderScope noFolder{QString()};
        opened = PressCtrlB(Form.Edit1);
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(QDir::fromNativeSeparators(opened->FolderEdit->text()),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Trelvanic");
    EXPECT_EQ(Form.size(), designed);
}

TEST_F(BatchWindowAccessTest, ClosingTheMainWindowDuringARunEndsItAndTheBatchWindow) {
    QTemporaryDir folder;
    std::string csv = "条码编号\n";
    for (int row = 0; row < 1000; ++row)
        csv += "R-" + std::to_string(row) + "\n";
    QFile table(folder.filePath("table.csv"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(csv.data(), static_cast<qint64>(csv.size()));
    table.close();

    TBatchWindow* opened = PressCtrlB(Form.Edit1);
    ASSERT_NE(opened, nullptr);
    opened->SetTableFile(table.fileName());
    opened->FolderEdit->setText(folder.filePath("out"));
    opened->StartButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->ProgressBar->value() > 0; }, 180000));
    ASSERT_TRUE(opened->IsRunning());

    Form.BitBtn3->click();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form.findChildren<TBatchWindow*>().isEmpty(); }));
    EXPECT_EQ(QDir(folder.filePath("out"))
                  .entryList({QString::fromUtf8(BatchReportStem) + " *.csv"}, QDir::Files)
                  .size(),
              1);
}

struct TRun {
    int ExitCode;
    QString Output;
};

// The program built beside the tests.
QString ProgramPath() {
    return QCoreApplication::applicationDirPath() + "/../app/trelvanic";
}

TRun RunProgram(const QStringList& arguments) {
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(ProgramPath(), arguments);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return {-1, QStringLiteral("did not finish")};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAll())};
}

TEST(ProgramOptionsTest, BatchTakesOneTableAndOpensTheBatchWindow) {
    ASSERT_TRUE(QFile::exists(ProgramPath()))
        << "build the program: " << ProgramPath().toStdString();
    const TRun help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0) << help.Output.toStdString();
    EXPECT_TRUE(help.Output.contains("--batch")) << help.Output.toStdString();

    const struct {
        QStringList Arguments;
        QString Said;
    } refused[] = {
        {{"--batch", "a.csv", "b.csv"}, "one table"},
        {{"--scan", "--batch", "a.csv"}, "one of --scan"},
        {{"a.csv"}, "--batch"},
    };
    for (const auto& test : refused) {
        SCOPED_TRACE(test.Arguments.join(' ').toStdString());
        const TRun run = RunProgram(test.Arguments);
        EXPECT_EQ(run.ExitCode, 2) << run.Output.toStdString();
        EXPECT_TRUE(run.Output.contains(test.Said)) << run.Output.toStdString();
    }

    // With a table, and without: the window opens and waits for the user.
    for (const QStringList& arguments :
         {QStringList{"--batch", "公文.csv"}, QStringList{"--batch"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(ProgramPath(), arguments);
        ASSERT_TRUE(program.waitForStarted());
        EXPECT_FALSE(program.waitForFinished(3000)) << program.readAll().toStdString();
        program.kill();
        program.waitForFinished();
    }
}

} // namespace
