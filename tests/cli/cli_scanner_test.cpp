// trelvanic-cli register listen with a pseudo-terminal standing in for a
// handheld scanner's virtual serial port: records with every suffix and
// split anywhere, garbage between them, one too long, the device vanishing
// in the middle of a record, and a signal to stop.
#include "office_register.h"
#include "test_stores.h"

#include "document_record.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace {

using trelvanic::test::TTestStore;

std::string RecordOf(std::string_view barcode, std::string_view unit, std::string_view number) {
    TDocumentFields fields;
    fields.BarcodeNumber = barcode;
    fields.IssuingUnit = unit;
    fields.DocumentNumber = number;
    fields.DocumentTitle = "\xB9\xD8\xD3\xDA\xCD\xA8\xD6\xAA"; // 关于通知 in GBK
    return BuildDocumentRecord(fields);
}

// The scanner's side of a pseudo-terminal, and the listener on the other.
class TScanner {
public:
    explicit TScanner(const std::string& store) {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) std::abort();
        Device = ::ptsname(FMaster);
        // Raw before the first byte: the line discipline must not edit or echo it.
        FSlave = ::open(Device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        ::tcgetattr(FSlave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(FSlave, TCSANOW, &settings);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) std::abort();
        ErrFile = std::string(::testing::TempDir()) + "listen-" + std::to_string(::getpid()) + ".err";
        std::vector<std::string> args{TRELVANIC_CLI, "register", "listen", "--serial", Device, "--store", store};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&FListener, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        FOut = out[0];
    }
    ~TScanner() {
        if (FMaster >= 0) ::close(FMaster);
        ::close(FSlave);
        ::close(FOut);
        if (FListener > 0) {
            ::kill(FListener, SIGKILL);
            ::waitpid(FListener, nullptr, 0);
        }
    }

    void Send(std::string_view bytes) {
        ASSERT_EQ(::write(FMaster, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The listener's next line on standard output.
    std::string Line() {
        std::string line;
        char c = 0;
        while (::read(FOut, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    void Signal(int signal) { ASSERT_EQ(::kill(FListener, signal), 0); }

    // The device goes away: the scanner unplugged.
    void Unplug() {
        ::close(FMaster);
        FMaster = -1;
    }

    // The listener's exit code once it ends, and what it said on standard error.
    int End(std::string& err) {
        int status = 0;
        ::waitpid(FListener, &status, 0);
        FListener = -1;
        std::ifstream file(ErrFile);
        err.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Device;
    std::string ErrFile;

private:
    int FMaster = -1;
    int FSlave = -1;
    int FOut = -1;
    pid_t FListener = -1;
};

class CliScannerTest : public testing::TestWithParam<TSqlDialect> {};

TEST_P(CliScannerTest, EachRecordIsRegisteredOnceWhateverArrivesAroundIt) {
    const TTestStore store(GetParam());
    TScanner scanner(store.Location);
    const std::string a = RecordOf("0001", "A", "1"), b = RecordOf("0002", "B", "2"),
                      c = RecordOf("0003", "C", "3"), d = RecordOf("0004", "D", "4");
    const std::string where = "scanner " + scanner.Device;

    scanner.Send(a + "\r");
    EXPECT_EQ(scanner.Line(), "registered received 2026-0001 (entry 1): " + where);
    // Split in odd places: inside the header, inside a GBK character, before the end mark.
    scanner.Send(b.substr(0, 5));
    scanner.Send(b.substr(5, 27));
    scanner.Send(b.substr(32, b.size() - 33));
    scanner.Send(b.substr(b.size() - 1) + "\n");
    EXPECT_EQ(scanner.Line(), "registered received 2026-0002 (entry 2): " + where);
    scanner.Send("AIM]L0 noise\r\n" + c + "\r\n");
    EXPECT_EQ(scanner.Line(), "registered received 2026-0003 (entry 3): " + where);
    scanner.Send("GB0626-2005^" + std::string(2000, 'x') + "^^^^^^^^^^^^^^|\r");
    scanner.Send(a);
    EXPECT_EQ(scanner.Line(), "already registered as received 2026-0001 (entry 1): " + where);
    scanner.Send(d);
    EXPECT_EQ(scanner.Line(), "registered received 2026-0004 (entry 4): " + where);
    // Unplugged half-way through a record (whether the half reached the
    // listener before the hangup is the terminal's affair: it is never registered).
    scanner.Send(RecordOf("0005", "E", "5").substr(0, 20));
    scanner.Unplug();
    std::string err;
    EXPECT_EQ(scanner.End(err), 1);
    EXPECT_EQ(scanner.Line(), "");
    EXPECT_NE(err.find("ignored 12 bytes from the scanner that are not a document barcode record"), std::string::npos) << err;
    EXPECT_NE(err.find("ignored a record longer than any symbol holds"), std::string::npos) << err;
    EXPECT_NE(err.find("The scanner \"" + scanner.Device + "\" went away"), std::string::npos) << err;

    TOfficeRegister office(store.Open());
    const std::vector<TRegisterEntry> entries = office.List({});
    ASSERT_EQ(entries.size(), 4u);
    const std::string records[] = {a, b, c, d};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].Record, records[i]);
        EXPECT_EQ(entries[i].Source.Kind, TSourceKind::Scanner);
        EXPECT_EQ(entries[i].Source.File, scanner.Device);
    }
}

TEST_P(CliScannerTest, ASignalEndsTheListenerCleanly) {
    const TTestStore store(GetParam());
    TScanner scanner(store.Location);
    scanner.Send(RecordOf("0001", "A", "1") + "\r\n");
    EXPECT_EQ(scanner.Line(), "registered received 2026-0001 (entry 1): scanner " + scanner.Device);
    // A record begun when the signal comes is not registered half.
    scanner.Send("GB0626-2005^0002^");
    std::string err;
    scanner.Signal(SIGTERM);
    EXPECT_EQ(scanner.End(err), 0) << err;
    EXPECT_NE(err.find("Stopped listening"), std::string::npos) << err;
    EXPECT_EQ(TOfficeRegister(store.Open()).Count({}), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, CliScannerTest, trelvanic::test::EveryStore, trelvanic::test::DialectName);

} // namespace
