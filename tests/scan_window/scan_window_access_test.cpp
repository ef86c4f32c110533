// How the reading window is reached without a change to the main window's
// layout: Ctrl+R on the main window opens one reading window and raises it
// when it is open, closing the main window closes it, and the program takes
// --scan with the files to read.
#include "main_window_keys.h"

#include "Unit2d.h"
#include "scan_window.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

namespace {

class ScanWindowAccessTest : public trelvanic::test::MainWindowKeysTest {
protected:
    void PressCtrlR(QWidget* focus) { PressCtrl(focus, Qt::Key_R); }
};

TEST_F(ScanWindowAccessTest, CtrlROpensOneReadingWindowAndRaisesIt) {
    const QSize designed = Form.size();
    EXPECT_EQ(Form.findChild<TScanWindow*>(), nullptr);

    PressCtrlR(Form.Edit1);
    auto* opened = Form.findChild<TScanWindow*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(opened->windowTitle(), "读取公文条码");
    EXPECT_TRUE(QTest::qWaitForWindowActive(opened));

    // Again, from another control, with the reading window minimised: the same window.
    opened->showMinimized();
    PressCtrlR(Form.Memo1);
    EXPECT_EQ(Form.findChildren<TScanWindow*>().size(), 1);
    EXPECT_EQ(Form.findChild<TScanWindow*>(), opened);
    EXPECT_FALSE(opened->isMinimized());
    EXPECT_TRUE(opened->isVisible());

    // Closed, it is gone; the next Ctrl+R opens a new one.
    opened->close();
    QTRY_COMPARE(Form.findChildren<TScanWindow*>().size(), 0);
    PressCtrlR(Form.Edit1);
    EXPECT_EQ(Form.findChildren<TScanWindow*>().size(), 1);
    EXPECT_EQ(Form.size(), designed);
}

TEST_F(ScanWindowAccessTest, ClosingTheMainWindowClosesTheReadingWindow) {
    PressCtrlR(Form.Edit1);
    auto* opened = Form.findChild<TScanWindow*>();
    ASSERT_NE(opened, nullptr);
    Form.BitBtn3->click();
    EXPECT_FALSE(Form.isVisible());
    QTRY_COMPARE(Form.findChildren<TScanWindow*>().size(), 0);
}

struct TRun {
    int ExitCode;
    QString Output;
};

TRun RunProgram(const QStringList& arguments) {
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TRELVANIC_PROGRAM), arguments);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return {-1, QStringLiteral("did not finish")};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAll())};
}

TEST(ProgramOptionsTest, ScanIsAnOptionOfTheProgramAndFilesNeedIt) {
    const TRun help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0) << help.Output.toStdString();
    EXPECT_TRUE(help.Output.contains("--scan")) << help.Output.toStdString();
    EXPECT_TRUE(help.Output.contains("[FILE...]")) << help.Output.toStdString();

    const TRun stray = RunProgram({QStringLiteral("scan.png")});
    EXPECT_EQ(stray.ExitCode, 2) << stray.Output.toStdString();
    EXPECT_TRUE(stray.Output.contains("--scan")) << stray.Output.toStdString();
}

} // namespace
