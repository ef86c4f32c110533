// A handheld scanner on the register window's serial port, a pseudo-terminal
// standing in for its virtual COM port: each record registered once however
// it ends and is split, a repeat heard and named, garbage named, and the
// scanner unplugged said.
#include "window_test_environment.h"

#include "register_window_fixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace trelvanic::test;

namespace {

// The scanner's end of a pseudo-terminal; the window opens the other.
class TPseudoScanner {
public:
    TPseudoScanner() {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) std::abort();
        Port = QString::fromLocal8Bit(::ptsname(FMaster));
        // Raw from the first byte: the terminal must not edit or echo it.
        FSlave = ::open(::ptsname(FMaster), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        ::tcgetattr(FSlave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(FSlave, TCSANOW, &settings);
    }
    ~TPseudoScanner() {
        Unplug();
        ::close(FSlave);
    }

    void Send(const std::string& bytes) {
        ASSERT_EQ(::write(FMaster, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void Unplug() {
        if (FMaster >= 0) ::close(FMaster);
        FMaster = -1;
    }

    QString Port;

private:
    int FMaster = -1;
    int FSlave = -1;
};

TEST(RegisterSerialTest, EachRecordIsRegisteredOnceWhateverTheSuffixAndSplits) {
    TTestRegister store;
    TPseudoScanner scanner;
    TRegisterSettings settings = store.Settings();
    settings.ScannerPort = scanner.Port;
    TRegisterWindow window(settings, nullptr);
    window.show();
    EXPECT_TRUE(window.ScannerLabel->text().contains(QStringLiteral("已连接"))) << window.ScannerLabel->text().toStdString();

    const std::string a = RecordOf(NumberedDocument(1)), b = RecordOf(NumberedDocument(2)),
                      c = RecordOf(NumberedDocument(3));
    scanner.Send(a + "\r");
    QTRY_COMPARE_WITH_TIMEOUT(store.Count(), 1, 60000);
    scanner.Send(b.substr(0, 7));
    scanner.Send(b.substr(7, 30));
    scanner.Send(b.substr(37) + "\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(store.Count(), 2, 60000);
    EXPECT_TRUE(window.WedgeLabel->text().startsWith(QStringLiteral("已登记"))) << window.WedgeLabel->text().toStdString();

    // The first document again: named as a repeat, not registered.
    scanner.Send(a + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(window.WedgeLabel->text().startsWith(QStringLiteral("重复")), 60000);
    EXPECT_FALSE(window.AgainButton->isHidden());
    scanner.Send("AIM]L0 not a record\r\n" + c);
    QTRY_COMPARE_WITH_TIMEOUT(store.Count(), 3, 60000);
    scanner.Send("garbage");
    scanner.Send(a.substr(0, 12)); // ends the garbage: the next record begins
    QTRY_VERIFY_WITH_TIMEOUT(window.WedgeLabel->text().contains(QStringLiteral("不是公文条码记录")), 60000);

    const std::vector<TRegisterEntry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 3u);
    const std::string records[] = {a, b, c};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].Record, records[i]);
        EXPECT_EQ(entries[i].Source.Kind, TSourceKind::Scanner);
        EXPECT_EQ(entries[i].Source.File, scanner.Port.toStdString());
    }

    // Unplugged: said, and nothing half registered.
    scanner.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(window.ScannerLabel->text().contains(QStringLiteral("已断开")), 60000);
    EXPECT_EQ(store.Count(), 3);
}

TEST(RegisterSerialTest, APortThatCannotBeOpenedIsNamed) {
    TTestRegister store;
    TRegisterSettings settings = store.Settings();
    settings.ScannerPort = store.Folder.filePath(QStringLiteral("no-such-port"));
    TRegisterWindow window(settings, nullptr);
    EXPECT_TRUE(window.ScannerLabel->text().startsWith(QStringLiteral("无法打开扫描枪串口"))) << window.ScannerLabel->text().toStdString();
}

} // namespace
