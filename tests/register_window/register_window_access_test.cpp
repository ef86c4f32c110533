// How the register window is reached without a change to the main window's
// layout: Ctrl+L on the main window opens one register window and raises it
// when it is open, closing the main window closes it, and the program takes
// --register-window, one window option at a time.
#include "main_window_keys.h"

#include "Unit2d.h"
#include "register_window.h"
#include "register_window_fixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace trelvanic::test;

namespace {

class RegisterWindowAccessTest : public trelvanic::test::MainWindowKeysTest {
protected:
    void PressCtrlL(QWidget* focus) { PressCtrl(focus, Qt::Key_L); }
};

TEST_F(RegisterWindowAccessTest, CtrlLOpensOneRegisterWindowAndRaisesIt) {
    const QSize designed = Form.size();
    PressCtrlL(Form.Edit1);
    auto* opened = Form.findChild<TRegisterWindow*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(opened->windowTitle(), "收发文登记簿");
    // The user's register: here the test program's own data folder.
    EXPECT_TRUE(opened->IsStoreOpen());
    EXPECT_TRUE(QTest::qWaitForWindowActive(opened));

    opened->showMinimized();
    PressCtrlL(Form.Memo1);
    EXPECT_EQ(Form.findChildren<TRegisterWindow*>().size(), 1);
    EXPECT_EQ(Form.findChild<TRegisterWindow*>(), opened);
    EXPECT_FALSE(opened->isMinimized());

    Form.BitBtn3->click();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Form.findChildren<TRegisterWindow*>().empty(); }));
    EXPECT_TRUE(Form.findChildren<TRegisterWindow*>().empty());
    EXPECT_EQ(Form.size(), designed);
}

TEST(ProgramOptionsTest, RegisterWindowIsAnOptionOfItsOwn) {
    const auto run = [](const QStringList& arguments) {
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(TRELVANIC_PROGRAM), arguments);
        const bool finished = program.waitForFinished(60000);
        if (!finished) program.kill(), program.waitForFinished();
        return std::pair{finished ? program.exitCode() : -1, QString::fromLocal8Bit(program.readAll())};
    };
    const auto [helpCode, help] = run({QStringLiteral("--help")});
    EXPECT_EQ(helpCode, 0);
    EXPECT_TRUE(help.contains("--register-window")) << help.toStdString();
    const struct {
        QStringList Arguments;
        QString Said;
    } refused[] = {
        {{"--register-window", "--scan"}, "one of --scan, --batch and --register-window"},
        {{"--batch", "--register-window"}, "one of --scan, --batch and --register-window"},
        {{"--register-window", "a.csv"}, "takes no files"},
    };
    for (const auto& test : refused) {
        SCOPED_TRACE(test.Arguments.join(' ').toStdString());
        const auto [code, output] = run(test.Arguments);
        EXPECT_EQ(code, 2) << output.toStdString();
        EXPECT_TRUE(output.contains(test.Said)) << output.toStdString();
    }
}

} // namespace
