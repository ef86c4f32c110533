#include "sqlite_connection.h"

#include "unicode_text.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for another clerk's registration of a whole batch to end.
constexpr int BusyMilliseconds = 30'000;

// Makes the file readable by its owner only before SQLite opens it: the
// journal files SQLite makes beside it take the same permissions.
void MakePrivateFile(const std::filesystem::path& file, const std::string& name) {
    // The error_code overloads do not throw: a failed exists() reads as false, and a later step
    // then reports the real failure.
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (!error) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        if (error) {
            throw TStoreError("Cannot make the folder of the register \"" + name +
                              "\": " + error.message() + ".");
        }
    }
    // O_EXCL creates the file only when it is absent, with mode 0600, which the umask can only
    // narrow. A file that already exists (EEXIST) keeps its own permissions and is not an error.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
    } else if (errno != EEXIST) {
        throw TStoreError("Cannot make the register \"" + name + "\": " + std::strerror(errno) + ".");
    }
}

} // namespace

TSqliteConnection::TSqliteConnection(const std::filesystem::path& file)
    : FName(ShownText(file.string())) {
    std::error_code error;
    // A directory or device at this path is refused before any attempt to create or open it.
    if (std::filesystem::exists(file, error) && !std::filesystem::is_regular_file(file, error)) {
        throw TStoreError("The register \"" + FName + "\" is not a regular file.");
    }
    MakePrivateFile(file, FName);
    if (sqlite3_open_v2(file.c_str(), &FDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // When the open fails SQLite may still return a handle that carries the message; a null
        // handle means it could not allocate one.
        const std::string reason = FDatabase ? sqlite3_errmsg(FDatabase) : "out of memory";
        sqlite3_close(FDatabase);
        throw TStoreError("Cannot open the register \"" + FName + "\": " + reason + ".");
    }
    // Extended codes let Fail tell write, fsync and truncate I/O errors apart.
    sqlite3_extended_result_codes(FDatabase, 1);
    sqlite3_busy_timeout(FDatabase, BusyMilliseconds);
    try {
        // Reading the schema finds a file that is not a database at once.
        Run("PRAGMA schema_version");
        // Every commit on the disk before it is reported.
        Run("PRAGMA synchronous=FULL");
        Run("PRAGMA foreign_keys=ON");
    } catch (...) {
        for (auto& [sql, statement] : FStatements) sqlite3_finalize(statement);
        sqlite3_close(FDatabase);
        throw;
    }
}

TSqliteConnection::~TSqliteConnection() {
    for (auto& [sql, statement] : FStatements) sqlite3_finalize(statement);
    sqlite3_close(FDatabase);
}

// Never returns: it always throws. `what` finishes the sentence, as in "Cannot write to the
// register ...".
void TSqliteConnection::Fail(std::string_view what) const {
    const int code = sqlite3_extended_errcode(FDatabase);
    std::string reason = sqlite3_errmsg(FDatabase);
    // Masking with 0xff keeps the primary code, so every extended CORRUPT or NOTADB variant takes
    // this branch.
    if ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT) {
        throw TStoreError("The register \"" + FName +
                          "\" is damaged or is not an SQLite database (" + reason + ").");
    }
    // These are compared as full extended codes. Any other I/O error keeps SQLite's own message.
    if (code == SQLITE_FULL || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC ||
        code == SQLITE_IOERR_TRUNCATE || code == SQLITE_IOERR_SHMSIZE) {
        reason = "the disk is full or cannot be written (" + reason +
                 "); what was being registered was not saved";
    }
    throw TStoreError("Cannot " + std::string(what) + " the register \"" + FName + "\": " +
                      reason + ".");
}

sqlite3_stmt* TSqliteConnection::Prepared(std::string_view sql) {
    // The transparent std::less<> lets a string_view be looked up without building a string. A
    // std::string key is stored only on a miss.
    if (auto found = FStatements.find(sql); found != FStatements.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(FDatabase, sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        // Fail throws, so a statement that fails to prepare is never cached.
        Fail("read");
    }
    FStatements.emplace(std::string(sql), statement);
    return statement;
}

std::vector<TSqlRow> TSqliteConnection::Run(std::string_view sql,
                                            std::span<const TSqlValue> params) {
    sqlite3_stmt* statement = Prepared(sql);
    // Runs on every exit, including throws. Resetting leaves the cached statement ready for its
    // next Run. Clearing the bindings drops the SQLITE_STATIC pointers into `params`, which do not
    // outlive this call.
    struct TReset {
        sqlite3_stmt* Statement;
        ~TReset() {
            sqlite3_reset(Statement);
            sqlite3_clear_bindings(Statement);
        }
    } reset{statement};
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] binds to the first `?`.
        const int at = static_cast<int>(i + 1);
        int result = SQLITE_OK;
        if (const auto* number = std::get_if<int64_t>(&params[i])) {
            result = sqlite3_bind_int64(statement, at, *number);
        } else if (const auto* text = std::get_if<std::string>(&params[i])) {
            // SQLITE_STATIC skips a copy, which is sound only because the bindings are cleared
            // before Run returns.
            result = sqlite3_bind_text64(statement, at, text->data(), text->size(),
                                         SQLITE_STATIC, SQLITE_UTF8);
        } else if (const auto* bytes = std::get_if<TSqlBytes>(&params[i])) {
            // An empty BLOB, not NULL: a field left empty is a value.
            result = bytes->Bytes.empty()
                         ? sqlite3_bind_zeroblob(statement, at, 0)
                         : sqlite3_bind_blob64(statement, at, bytes->Bytes.data(),
                                               bytes->Bytes.size(), SQLITE_STATIC);
        } else {
            // A std::monostate parameter binds as NULL.
            result = sqlite3_bind_null(statement, at);
        }
        if (result != SQLITE_OK) Fail("write to");
    }
    std::vector<TSqlRow> rows;
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        // BEGIN and COMMIT count as read-only to SQLite; they end writes.
        if (step != SQLITE_ROW) Fail(sql.starts_with("SELECT") ? "read" : "write to");
        // Each row holds one value per result column, in column order.
        TSqlRow& row = rows.emplace_back();
        const int columns = sqlite3_column_count(statement);
        row.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
                break;
            case SQLITE_TEXT: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                row.emplace_back(
                    std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
                break;
            }
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                const auto size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
                // SQLite returns a null pointer for a zero-length BLOB; it comes back as empty
                // TSqlBytes, not as NULL.
                row.emplace_back(TSqlBytes{bytes ? std::string(bytes, size) : std::string()});
                break;
            }
            case SQLITE_NULL:
                row.emplace_back(std::monostate{});
                break;
            default: // a REAL: the register stores none
                row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
            }
        }
    }
    return rows;
}

void TSqliteConnection::RunScript(std::string_view sql) {
    const std::string script(sql);
    // sqlite3_exec runs the statements in order and stops at the first one that fails. Statements
    // that ran before it stay applied unless a transaction is open around the script.
    if (sqlite3_exec(FDatabase, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("write to");
    }
}

void TSqliteConnection::BeginWrite() {
    // IMMEDIATE: the write lock taken now (waiting for it within the busy
    // timeout), not at the first write, when what was read may be stale.
    Run("BEGIN IMMEDIATE");
}

void TSqliteConnection::Commit() { Run("COMMIT"); }

void TSqliteConnection::Rollback() noexcept {
    // Autocommit means no transaction is open, for example after BEGIN IMMEDIATE itself failed;
    // ROLLBACK is then skipped. Its own result is ignored.
    if (!sqlite3_get_autocommit(FDatabase)) sqlite3_exec(FDatabase, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteConnection::Backup(const std::filesystem::path& target) {
    const std::string shown = ShownText(target.string());
    std::error_code error;
    if (std::filesystem::exists(target, error)) {
        throw TStoreError("Cannot back up the register to \"" + shown +
                          "\": the file exists; give a new name.");
    }
    // For the target "copy.sqlite3" the copy is first written as "copy.sqlite3.partial". A
    // leftover file of that name is removed first.
    std::filesystem::path temporary = target;
    temporary += ".partial";
    std::filesystem::remove(temporary, error);
    MakePrivateFile(temporary, shown);
    sqlite3* copy = nullptr;
    // Closes the copy (a null handle is allowed), deletes the partial file and throws, so a failed
    // backup leaves nothing behind.
    const auto fail = [&](const std::string& reason) {
        sqlite3_close(copy);
        std::filesystem::remove(temporary, error);
        throw TStoreError("Cannot back up the register \"" + FName + "\" to \"" + shown +
                          "\": " + reason + ".");
    };
    if (sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail(copy ? sqlite3_errmsg(copy) : "out of memory");
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", FDatabase, "main");
    if (!backup) fail(sqlite3_errmsg(copy));
    // All pages in one step: a copy consistent at one moment, while other
    // connections keep writing to the journal.
    int step = SQLITE_OK;
    // A step of -1 copies every remaining page. BUSY or LOCKED waits 50 ms and tries again. The
    // loop ends on DONE or on any other error.
    do {
        step = sqlite3_backup_step(backup, -1);
        if (step == SQLITE_BUSY || step == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) fail(sqlite3_errstr(step));
    // The copy is a single file: no journal beside it.
    if (sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(copy));
    }
    sqlite3_close(copy);
    copy = nullptr;
    // The closed copy is synced to disk before it gets its final name, so the target never names
    // an unsynced file.
    const int descriptor = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        const std::string reason = std::strerror(errno);
        if (descriptor >= 0) ::close(descriptor);
        fail(reason);
    }
    ::close(descriptor);
    // Not over a file that appeared meanwhile.
    if (::link(temporary.c_str(), target.c_str()) != 0) fail(std::strerror(errno));
    // The target now names the same file through its link, so only the temporary name goes; a
    // failure here is ignored.
    std::filesystem::remove(temporary, error);
}
