// The register as clerks meet it in separate programs: four registering at
// once, and one killed in the middle of a large registration.
#include "office_register.h"
#include "test_stores.h"

#include "document_record.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <regex>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that children get the test's own environment.
extern char** environ;

using namespace trelvanic::test;
namespace fs = std::filesystem;

namespace {

// Takes the arguments by value so their buffers can be handed out as char*. args[0] must be a
// path, because posix_spawn does not search PATH. When output is given, it becomes the child's
// standard output. Returns -1 if the spawn fails.
pid_t Start(std::vector<std::string> args, int output = -1) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Returns the exit status, the negated signal number if a signal killed the child (SIGKILL gives
// -9), or -1 if the pid is bad or waitpid fails.
int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class RegisterProcessesTest : public testing::TestWithParam<TSqlDialect> {};

TEST_P(RegisterProcessesTest, FourClerksAtOnceGetEveryNumberOnce) {
    const TTestStore store(GetParam());
    // A register made and dropped at once, so the clerks find the store already set up.
    TOfficeRegister(store.Open()); // made before the clerks race to make it
    std::vector<pid_t> clerks;
    for (int clerk = 1; clerk <= 4; ++clerk) {
        // 4 clerks at 500 each make 2000 entries.
        clerks.push_back(Start({TRELVANIC_REGISTER_CLERK, store.Location, std::to_string(clerk), "500"}));
    }
    for (const pid_t clerk : clerks) EXPECT_EQ(Wait(clerk), 0);

    TOfficeRegister office(store.Open());
    const std::vector<TRegisterEntry> entries = office.List({});
    ASSERT_EQ(entries.size(), 2000u);
    std::map<std::string, int> perClerk;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Listed in order, the serials run from 1 to 2000 with no gap and no repeat.
        EXPECT_EQ(entries[i].Serial, int64_t(i + 1));
        ++perClerk[entries[i].RegisteredBy];
    }
    EXPECT_EQ(perClerk, (std::map<std::string, int>{{"1", 500}, {"2", 500}, {"3", 500}, {"4", 500}}));
}

TEST_P(RegisterProcessesTest, AKilledRegistrationKeepsWhatItReported) {
    const TTestStore store(GetParam());
    constexpr int Records = 10'000;
    std::vector<std::string> args{TRELVANIC_CLI, "register", "add", "--store", store.Location};
    std::map<std::string, std::string> recordOf;
    // Each record goes into its own file; recordOf keeps the expected bytes by file path.
    for (int i = 0; i < Records; ++i) {
        TDocumentFields fields;
        fields.BarcodeNumber = "K-" + std::to_string(i);
        fields.IssuingUnit = "unit";
        fields.DocumentNumber = std::to_string(i);
        const std::string file = (store.Folder.Path / (std::to_string(i) + ".rec")).string();
        recordOf[file] = BuildDocumentRecord(fields);
        std::ofstream(file, std::ios::binary) << recordOf[file];
        args.push_back(file);
    }
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The parent closes its copy of the write end, so read sees end of file once the child is
    // gone.
    const pid_t registering = Start(args, pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(registering, 0);

    // Killed once it has reported a thousand entries, well before its end.
    std::string reported;
    char buffer[4096];
    bool killed = false;
    // Reading goes on after the kill, so lines already written are still collected.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        reported.append(buffer, static_cast<size_t>(got));
        if (!killed && std::count(reported.begin(), reported.end(), '\n') >= 1000) {
            ::kill(registering, SIGKILL);
            killed = true;
        }
    }
    ::close(pipe[0]);
    EXPECT_EQ(Wait(registering), -SIGKILL);

    TOfficeRegister office(store.Open());
    // Group 2 is the serial, group 3 the entry number and group 4 the record's file.
    const std::regex line(R"(registered received (\d{4})-(\d{4}) \(entry (\d+)\): (.*))");
    std::istringstream lines(reported);
    size_t count = 0;
    for (std::string text; std::getline(lines, text); ++count) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        // Every reported entry must be in the store, with the bytes of its file.
        const std::optional<TRegisterEntry> entry = office.Entry(std::stoll(match[3]));
        ASSERT_TRUE(entry) << text;
        EXPECT_EQ(entry->Record, recordOf.at(match[4])) << text;
        EXPECT_EQ(entry->Serial, std::stoll(match[2]));
    }
    EXPECT_GE(count, 1000u);
    // The kill came before all 10,000 were registered.
    EXPECT_LT(count, size_t{Records});

    // Only SQLite is checked for a damaged database file.
    if (GetParam() == TSqlDialect::Sqlite) {
        const std::vector<TSqlRow> check = office.Connection().Run("PRAGMA integrity_check");
        ASSERT_EQ(check.size(), 1u);
        EXPECT_EQ(std::get<std::string>(check[0][0]), "ok");
    }
    // Whole transactions only: the serials run without a gap, and the next
    // registration goes on from them.
    const std::vector<TRegisterEntry> entries = office.List({});
    ASSERT_GE(entries.size(), count);
    for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(entries[i].Serial, int64_t(i + 1));
    TDocumentFields next;
    next.BarcodeNumber = "after";
    const TNewEntry entry{TDirection::Received, BuildDocumentRecord(next), {}};
    // The next serial follows the last saved one.
    const TRegisterOutcome outcome = office.Register(std::span(&entry, 1), {}).at(0);
    EXPECT_EQ(outcome.Result, TRegistration::Registered);
    EXPECT_EQ(outcome.Entry.Serial, int64_t(entries.size() + 1));
}

// Runs every test once per store from EveryStore, named by DialectName.
INSTANTIATE_TEST_SUITE_P(Stores, RegisterProcessesTest, EveryStore, DialectName);

} // namespace
