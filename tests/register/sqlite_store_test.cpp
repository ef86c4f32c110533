// The register's own file: made private, refused unchanged when it is not a
// register this program can use, copied while in use.
#include "office_register.h"
#include "sqlite_connection.h"
#include "test_stores.h"

#include "document_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trelvanic::test;
namespace fs = std::filesystem;

namespace {

// Reads the file's bytes unchanged. The tests compare these bytes before and after an open to
// prove the file was left as it was.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Opening the stream creates the file or empties it, and binary mode writes every byte as given.
// An empty view therefore leaves a zero-length file.
void WriteAll(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The barcode and document numbers both come from i, so entries built from different numbers
// differ from one another. The entry is received and its last member is left empty.
TNewEntry Entry(int i) {
    TDocumentFields fields;
    fields.BarcodeNumber = std::to_string(i);
    fields.IssuingUnit = "unit";
    fields.DocumentNumber = std::to_string(i);
    return {TDirection::Received, BuildDocumentRecord(fields), {}};
}

// Returns the TStoreError message thrown while the register is constructed, or an empty string if
// opening succeeds. Exceptions of any other type pass through to the test.
std::string ErrorOpening(const fs::path& file) {
    try {
        TOfficeRegister opened(std::make_unique<TSqliteConnection>(file));
    } catch (const TStoreError& error) {
        return error.what();
    }
    return "";
}

TEST(SqliteStoreTest, TheRegisterAndItsFolderAreTheUsersAlone) {
    TTestFolder folder;
    // Neither data nor trelvanic exists yet, so the register must create them. The checks below
    // expect the innermost folder to be 0700.
    const fs::path file = folder.Path / "data" / "trelvanic" / "register.sqlite3";
    TOfficeRegister made(std::make_unique<TSqliteConnection>(file));
    // A write is needed before the -wal and -shm files checked below are present beside the
    // register.
    made.Register(std::vector{Entry(1)}, {});
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Only the permission bits are kept. 0600 means the owner can read and write, and nobody else
    // can do anything.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    for (const char* journal : {"-wal", "-shm"}) {
        fs::path beside = file;
        beside += journal;
        ASSERT_EQ(::stat(beside.c_str(), &status), 0) << journal;
        // For the journals, only the group and other bits must be clear, whatever the owner's bits
        // are.
        EXPECT_EQ(status.st_mode & 0077, 0u) << journal;
    }
    // An empty file, as a clerk may have made it, becomes a register.
    WriteAll(folder.Path / "empty.sqlite3", "");
    // An empty result means no TStoreError was thrown, so the zero-length file was accepted.
    EXPECT_EQ(ErrorOpening(folder.Path / "empty.sqlite3"), "");
}

TEST(SqliteStoreTest, AFileThatIsNotAUsableRegisterIsRefusedAndLeftAsItWas) {
    TTestFolder folder;
    const fs::path good = folder.Path / "good.sqlite3";
    {
        TOfficeRegister made(std::make_unique<TSqliteConnection>(good));
        std::vector<TNewEntry> entries;
        // The 300 entries make the file long enough for the truncation and scrambling below to
        // reach its contents past offset 4096.
        for (int i = 0; i < 300; ++i) entries.push_back(Entry(i));
        made.Register(entries, {});
        // TRUNCATE moves the journal's pages into the main file and empties the -wal. The bytes
        // read next are then the whole register, and copies of the file stand alone.
        made.Connection().Run("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const std::string whole = ReadAll(good);

    // A register of a newer program.
    const fs::path newer = folder.Path / "newer.sqlite3";
    fs::copy_file(good, newer);
    {
        TSqliteConnection connection(newer);
        // Version 7 is above the 1 that the expected message says this program reads.
        connection.Run("UPDATE register_info SET value = '7' WHERE key = 'schema_version'");
        // Leaving WAL mode means the copy keeps no -wal beside it, so it can meet the
        // empty-journal check later.
        connection.Run("PRAGMA journal_mode=DELETE");
    }
    // Another program's database, and files that are no database at all.
    const fs::path foreign = folder.Path / "foreign.sqlite3";
    {
        TSqliteConnection connection(foreign);
        // This makes a valid SQLite database that lacks the register's tables.
        connection.RunScript("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
                             "INSERT INTO moz_places (url) VALUES ('x');");
    }
    const fs::path text = folder.Path / "notes.sqlite3";
    WriteAll(text, "收文登记：这不是数据库\n");
    const fs::path truncated = folder.Path / "truncated.sqlite3";
    // A third of the bytes keeps the start of the file but cuts off the rest of its pages.
    WriteAll(truncated, whole.substr(0, whole.size() / 3));
    const fs::path damaged = folder.Path / "damaged.sqlite3";
    std::string scrambled = whole;
    // The first 4096 bytes stay intact. Every seventh byte after them is overwritten, and only "is
    // damaged" is expected for this case.
    for (size_t at = 4096; at < scrambled.size(); at += 7) scrambled[at] = '\x5a';
    WriteAll(damaged, scrambled);

    const struct {
        fs::path File;
        std::string Says;
    } cases[] = {
        {newer, "was made by a newer Trelvanic (its version 7, this program reads up to 1)"},
        {foreign, "holds other data and is not a Trelvanic register"},
        {text, "is damaged or is not an SQLite database"},
        {truncated, "is damaged or is not an SQLite database"},
        {damaged, "is damaged"},
        {folder.Path, "is not a regular file"},
    };
    for (const auto& [file, says] : cases) {
        // Folders have no bytes to keep, so the folder case compares nothing.
        const std::string before = fs::is_regular_file(file) ? ReadAll(file) : "";
        std::string error = ErrorOpening(file);
        // Opening can succeed when the damage lies in pages it never read. A listing reads them
        // and so surfaces the error.
        if (error.empty() && fs::is_regular_file(file)) {
            // Damage beyond the tables read at opening shows at the first search.
            try {
                TOfficeRegister opened(std::make_unique<TSqliteConnection>(file));
                opened.List({});
            } catch (const TStoreError& failure) {
                error = failure.what();
            }
        }
        EXPECT_NE(error.find(says), std::string::npos) << file << ": " << error;
        // Whatever the reason for refusing, the message must name the file's path.
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        if (fs::is_regular_file(file)) {
            // A refused file must be byte-identical to before, and any journal beside it must be
            // absent or empty.
            EXPECT_EQ(ReadAll(file), before) << file;
            for (const char* journal : {"-wal", "-shm", "-journal"}) {
                fs::path beside = file;
                beside += journal;
                EXPECT_FALSE(fs::exists(beside) && fs::file_size(beside) > 0) << beside;
            }
        }
    }
}

TEST(SqliteStoreTest, AFullDiskLeavesTheRegisterAsItWasAndSaysSo) {
    TTestFolder folder;
    const fs::path file = folder.Path / "register.sqlite3";
    {
        TOfficeRegister made(std::make_unique<TSqliteConnection>(file));
        made.Register(std::vector{Entry(1)}, {});
    }
    const std::string before = ReadAll(file);
    // A disk that fills: in a child whose files may not grow past 64 KiB,
    // registering more than that.
    int pipe[2];
    // The pipe carries the child's outcome back, since the register is written in the child.
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child, so the register can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::string message = "registered";
        try {
            TOfficeRegister office(std::make_unique<TSqliteConnection>(file));
            std::vector<TNewEntry> entries;
            // The 398 entries, numbered 2 to 399, go past the 64 KiB limit.
            for (int i = 2; i < 400; ++i) entries.push_back(Entry(i));
            office.Register(entries, {});
        } catch (const TStoreError& error) {
            message = error.what();
        }
        (void)!::write(pipe[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string message(4096, '\0');
    // A single read of up to 4096 bytes. A failed read returns -1, which is clamped to 0 and
    // leaves an empty message.
    message.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(pipe[0], message.data(), message.size()))));
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_NE(message.find("Cannot write to the register \"" + file.string() + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("full"), std::string::npos) << message;

    TOfficeRegister office(std::make_unique<TSqliteConnection>(file));
    // Only entry 1 survives, because the failed batch registered nothing.
    EXPECT_EQ(office.Count({}), 1);
    const std::vector<TSqlRow> check = office.Connection().Run("PRAGMA integrity_check");
    EXPECT_EQ(std::get<std::string>(check.at(0).at(0)), "ok");
    office.Connection().Run("PRAGMA wal_checkpoint(TRUNCATE)");
    // After the checkpoint the file must match its bytes from before the child ran.
    EXPECT_EQ(ReadAll(file), before);
    // Serial 2 shows the failed batch used up no serial numbers.
    EXPECT_EQ(office.Register(std::vector{Entry(2)}, {}).at(0).Entry.Serial, 2);
}

TEST(SqliteStoreTest, ABackupIsAWholeRegisterAndNeverReplacesAFile) {
    TTestFolder folder;
    const fs::path file = folder.Path / "register.sqlite3";
    auto connection = std::make_unique<TSqliteConnection>(file);
    // The reference is taken before ownership moves into office. It stays usable for as long as
    // office lives.
    TSqliteConnection& sqlite = *connection;
    TOfficeRegister office(std::move(connection));
    office.Register(std::vector{Entry(1), Entry(2)}, {});
    // Another clerk's entry, still in the write-ahead journal.
    TOfficeRegister(std::make_unique<TSqliteConnection>(file)).Register(std::vector{Entry(3)}, {});

    // The folder name is non-ASCII.
    const fs::path copy = folder.Path / "备份" / "register-2026-12.sqlite3";
    fs::create_directories(copy.parent_path());
    sqlite.Backup(copy);
    TOfficeRegister restored(std::make_unique<TSqliteConnection>(copy));
    EXPECT_EQ(restored.Count({}), 3);
    // No leftover .partial file may remain beside a finished backup.
    EXPECT_FALSE(fs::exists(copy.string() + ".partial"));

    WriteAll(folder.Path / "taken.sqlite3", "mine");
    // The backup must not overwrite an existing file, and the check below confirms "mine" survives
    // untouched.
    EXPECT_THROW(sqlite.Backup(folder.Path / "taken.sqlite3"), TStoreError);
    EXPECT_EQ(ReadAll(folder.Path / "taken.sqlite3"), "mine");
    // A backup onto the register's own file is refused as well.
    EXPECT_THROW(sqlite.Backup(file), TStoreError);
}

} // namespace
