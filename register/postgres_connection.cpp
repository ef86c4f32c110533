#include "postgres_connection.h"

#include "unicode_text.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <poll.h>

namespace {

// Long enough for another clerk's registration of a whole batch to end, as
// the SQLite store's busy timeout.
constexpr char LockTimeout[] = "30s";
constexpr char LockTimeoutShown[] = "30 seconds";
// Unless the connection string says otherwise: a server that does not answer
// is reported instead of waited for.
constexpr char ConnectSeconds[] = "10";
// The advisory lock every writer of the register takes (per database, so
// registers in two databases of one server do not wait for each other):
// "TrelvReg" in ASCII.
constexpr int64_t WriterLock = 0x5472'656c'7652'6567;

// The built-in types' numbers, fixed in PostgreSQL's catalog.
constexpr Oid BoolType = 16;
constexpr Oid ByteaType = 17;
constexpr Oid Int8Type = 20;
constexpr Oid Int2Type = 21;
constexpr Oid Int4Type = 23;
constexpr Oid TextType = 25;

struct TClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TClear>;

std::string Quoted(const char* text) {
    return "\"" + ShownText(text ? text : "") + "\"";
}

// The server as messages name it: its host or socket folder, with the port
// when it is not the usual one.
std::string ServerOf(const PGconn* connection) {
    std::string server = PQhost(connection) ? PQhost(connection) : "";
    const char* port = PQport(connection);
    if (port && *port && std::strcmp(port, "5432") != 0) server += ":" + std::string(port);
    return Quoted(server.c_str());
}

// libpq's message on one line, without the trailing newline: a line that
// goes on a sentence joined with a space, others with a semicolon.
std::string OneLine(std::string_view message) {
    std::string line;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string_view::npos) end = message.size();
        std::string_view part = message.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\r'))
            part.remove_suffix(1);
        if (!part.empty()) {
            if (!line.empty()) line += part.front() >= 'a' && part.front() <= 'z' ? " " : "; ";
            for (const char c : part) {
                if (c != ' ' || line.empty() || line.back() != ' ') line += c;
            }
        }
        start = end + 1;
    }
    return line;
}

// `text` as the end of a sentence.
std::string Ended(std::string text) {
    if (text.empty() || (text.back() != '.' && text.back() != '?' && text.back() != '!'))
        text += '.';
    return text;
}

// Every occurrence of a password in `text` hidden: libpq does not put one in
// its messages, and this keeps it so whatever a future libpq says.
std::string WithoutSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        for (size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + 3)) {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

// Why a connection failed, read from libpq's verbose message: the server's
// error code (empty when the server never answered) and the reason on one
// line, without the code and without the server's DETAIL, HINT and LOCATION
// lines ("LABEL:  text", in whatever language).
struct TConnectFailure {
    std::string Code;
    std::string Reason;
};

TConnectFailure ReadConnectFailure(std::string_view message) {
    TConnectFailure failure;
    std::string kept;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string_view::npos) end = message.size();
        std::string line(message.substr(start, end - start));
        start = end + 1;
        // "… failed: FATAL:  28P01: password authentication failed…"
        bool coded = false;
        for (size_t at = line.find(":  "); at != std::string::npos && !coded;
             at = line.find(":  ", at + 1)) {
            const size_t code = at + 3;
            coded = line.size() >= code + 7 && line.compare(code + 5, 2, ": ") == 0 &&
                    std::all_of(line.begin() + static_cast<std::ptrdiff_t>(code),
                                line.begin() + static_cast<std::ptrdiff_t>(code + 5), [](char c) {
                                    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
                                });
            if (coded) {
                if (failure.Code.empty()) failure.Code = line.substr(code, 5);
                line.erase(code, 7);
            }
        }
        const size_t label = line.find(":  ");
        if (!coded && label != std::string::npos && line.find(' ') > label) continue;
        kept += line + "\n";
    }
    failure.Reason = OneLine(kept);
    return failure;
}

// Whether libpq reads `connection` as a connection string (key=value pairs
// or a URI) rather than as a database's name.
bool IsConnectionString(std::string_view connection) {
    return connection.starts_with("postgresql://") || connection.starts_with("postgres://") ||
           connection.find('=') != std::string_view::npos;
}

// Drives the connection libpq started to its end, within its connect_timeout
// (libpq leaves that to whoever polls). False when the time ran out.
bool Connected(PGconn* connection) {
    int seconds = 0;
    if (PQconninfoOption* options = PQconninfo(connection)) {
        for (const PQconninfoOption* option = options; option->keyword; ++option) {
            if (std::strcmp(option->keyword, "connect_timeout") == 0 && option->val) {
                seconds = std::atoi(option->val);
            }
        }
        PQconninfoFree(options);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 2));
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd socket{PQsocket(connection),
                      static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int wait = -1;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        const int ready = ::poll(&socket, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        status = PQconnectPoll(connection);
    }
    return true;
}

// The statement with its `?` numbered as PostgreSQL's $1, $2…, and how many
// there are. Quoted text and names are left alone, and so are the operators
// ?| and ?& (but `?||` is a value and a concatenation).
std::pair<std::string, size_t> Numbered(std::string_view sql) {
    std::string numbered;
    numbered.reserve(sql.size() + 16);
    size_t count = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        const auto next = [&](size_t n) { return i + n < sql.size() ? sql[i + n] : '\0'; };
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && !(next(1) == '&' || (next(1) == '|' && next(2) != '|'))) {
            numbered += '$';
            numbered += std::to_string(++count);
            continue;
        }
        numbered += c;
    }
    return {std::move(numbered), count};
}

bool Reads(std::string_view sql) {
    while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n' || sql.front() == '\t')) {
        sql.remove_prefix(1);
    }
    const auto startsWith = [&](std::string_view word) {
        return sql.size() >= word.size() &&
               std::equal(word.begin(), word.end(), sql.begin(),
                          [](char a, char b) { return a == (b & ~0x20); });
    };
    return startsWith("SELECT") || startsWith("WITH");
}

TSqlValue ValueOf(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    const auto size = static_cast<size_t>(PQgetlength(result, row, column));
    switch (PQftype(result, column)) {
    case Int2Type:
    case Int4Type:
    case Int8Type: {
        int64_t number = 0;
        std::from_chars(text, text + size, number);
        return number;
    }
    case BoolType:
        return int64_t{text[0] == 't'};
    case ByteaType: {
        // The hex form, or the escape form where the server is set to it.
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        if (!bytes) throw std::bad_alloc();
        TSqlBytes value{std::string(reinterpret_cast<const char*>(bytes), length)};
        PQfreemem(bytes);
        return value;
    }
    default:
        return std::string(text, size);
    }
}

} // namespace

TPostgresConnection::TPostgresConnection(const std::string& connection) {
    // The password the string holds, to keep out of every message.
    std::vector<std::string> secrets;
    if (IsConnectionString(connection)) {
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
        PQfreemem(error); // it may quote the password
        if (!options) {
            throw TStoreError("The connection string of the register's PostgreSQL database cannot "
                              "be read: it must be a postgresql:// URI or key=value pairs (it is "
                              "not shown here, as it may hold a password).");
        }
        for (const PQconninfoOption* option = options; option->keyword; ++option) {
            if (std::strcmp(option->keyword, "password") == 0 && option->val) {
                secrets.emplace_back(option->val);
            }
        }
        PQconninfoFree(options);
    }
    // Keywords in order, later ones overriding earlier: a connect timeout the
    // string may change, UTF-8 whatever it says.
    const std::array<const char*, 5> keywords{"connect_timeout", "dbname", "client_encoding",
                                              "fallback_application_name", nullptr};
    const std::array<const char*, 5> values{ConnectSeconds, connection.c_str(), "UTF8", "trelvanic",
                                            nullptr};
    FConnection = PQconnectStartParams(keywords.data(), values.data(), 1);
    if (!FConnection) throw std::bad_alloc();
    // Notices (a table that exists already, a commit with nothing to commit)
    // are no one's business on a clerk's terminal.
    PQsetNoticeProcessor(
        FConnection, [](void*, const char*) {}, nullptr);
    // The server's error code in the message, to tell a wrong password from a
    // missing database in whatever language the server speaks.
    PQsetErrorVerbosity(FConnection, PQERRORS_VERBOSE);
    const bool timedOut = PQstatus(FConnection) != CONNECTION_BAD && !Connected(FConnection);
    FServer = ServerOf(FConnection);
    FName = "PostgreSQL database " + Quoted(PQdb(FConnection)) + " on " + FServer;
    if (timedOut || PQstatus(FConnection) != CONNECTION_OK) {
        if (const char* used = PQpass(FConnection)) secrets.emplace_back(used);
        const TConnectFailure failure =
            timedOut ? TConnectFailure{"", "no answer within the connect timeout"}
                     : ReadConnectFailure(PQerrorMessage(FConnection));
        const std::string user = Quoted(PQuser(FConnection));
        const std::string database = Quoted(PQdb(FConnection));
        const bool needsPassword = PQconnectionNeedsPassword(FConnection);
        PQfinish(FConnection);
        FConnection = nullptr;
        std::string message;
        if (needsPassword) {
            message = "The register's PostgreSQL server " + FServer + " asks user " + user +
                      " for a password, and none was found: put it in the password file "
                      "(PGPASSFILE, by default ~/.pgpass) or in the service file (PGSERVICEFILE).";
        } else if (failure.Code == "28P01") {
            message =
                "Authentication failed for user " + user + " at the register's PostgreSQL server " +
                FServer + ": " + Ended(failure.Reason) +
                " Check the password in the password file (PGPASSFILE, by default ~/.pgpass) or "
                "in the service file (PGSERVICEFILE).";
        } else if (failure.Code.starts_with("28")) {
            message = "The register's PostgreSQL server " + FServer + " does not let user " + user +
                      " in: " + Ended(failure.Reason);
        } else if (failure.Code == "3D000") {
            message = "The register's PostgreSQL database " + database + " does not exist on " +
                      FServer + ": ask the server's administrator to create it.";
        } else if (failure.Code.empty()) {
            message = "Cannot connect to the register's PostgreSQL server " + FServer +
                      " (database " + database + "): " + Ended(failure.Reason);
        } else {
            message = "The register's PostgreSQL server " + FServer +
                      " refused the connection to database " + database + ": " +
                      Ended(failure.Reason);
        }
        throw TStoreError(WithoutSecrets(std::move(message), secrets));
    }
    PQsetErrorVerbosity(FConnection, PQERRORS_DEFAULT);
    try {
        StartSession();
    } catch (...) {
        PQfinish(FConnection);
        throw;
    }
}

TPostgresConnection::~TPostgresConnection() {
    PQfinish(FConnection);
}

void TPostgresConnection::StartSession() {
    FStatements.clear();
    const std::string set = "SET lock_timeout = '" + std::string(LockTimeout) + "'";
    const TResult result(PQexec(FConnection, set.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) Fail("open", result.get());
}

void TPostgresConnection::EnsureConnected() {
    if (PQstatus(FConnection) == CONNECTION_OK) return;
    if (FWriting) {
        throw TStoreError("The connection to the register's PostgreSQL server " + FServer +
                          " was lost during a write, which was not saved.");
    }
    // The server restarted, or the network came back: the same connection
    // made again, its prepared statements gone with the old session.
    PQreset(FConnection);
    if (PQstatus(FConnection) != CONNECTION_OK) {
        throw TStoreError(
            "The connection to the register's PostgreSQL server " + FServer +
            " was lost and cannot be made again: " + Ended(OneLine(PQerrorMessage(FConnection))));
    }
    StartSession();
}

void TPostgresConnection::Fail(std::string_view what, const PGresult* result) const {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string reason = OneLine(primary  ? primary
                                       : result ? PQresultErrorMessage(result)
                                                : PQerrorMessage(FConnection));
    if (PQstatus(FConnection) != CONNECTION_OK) {
        throw TStoreError("The connection to the register's PostgreSQL server " + FServer +
                          " was lost: " + Ended(reason));
    }
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (code && std::strcmp(code, "55P03") == 0) {
        throw TStoreError("The register in " + FName +
                          " is busy: another clerk has been writing to it for "
                          "longer than " +
                          LockTimeoutShown + ". Try again.");
    }
    throw TStoreError("Cannot " + std::string(what) + " the register in " + FName + ": " +
                      Ended(reason));
}

std::vector<TSqlRow> TPostgresConnection::Run(std::string_view sql,
                                              std::span<const TSqlValue> params) {
    EnsureConnected();
    const char* what = Reads(sql) ? "read" : "write to";
    std::vector<Oid> types;
    types.reserve(params.size());
    std::string key(sql);
    key += '\0';
    for (const TSqlValue& value : params) {
        // A NULL's type the server infers from where it stands.
        static constexpr std::array<Oid, 4> TypeOf{0, Int8Type, TextType, ByteaType};
        types.push_back(TypeOf[value.index()]);
        key += static_cast<char>('0' + value.index());
    }
    auto found = FStatements.find(key);
    if (found == FStatements.end()) {
        auto [numbered, count] = Numbered(sql);
        if (count != params.size()) {
            throw TStoreError("Cannot " + std::string(what) + " the register in " + FName +
                              ": the statement has " + std::to_string(count) +
                              " placeholders for " + std::to_string(params.size()) + " values.");
        }
        std::string name = "trelvanic_" + std::to_string(FStatements.size() + 1);
        const TResult prepared(PQprepare(FConnection, name.c_str(), numbered.c_str(),
                                         static_cast<int>(types.size()), types.data()));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) Fail(what, prepared.get());
        found = FStatements.emplace(std::move(key), std::move(name)).first;
    }
    // Every value in binary: bytes with NUL in them as they are, text checked
    // by the server as UTF-8.
    std::vector<std::array<char, 8>> numbers(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size());
    const std::vector<int> formats(params.size(), 1);
    for (size_t i = 0; i < params.size(); ++i) {
        if (const auto* number = std::get_if<int64_t>(&params[i])) {
            auto bits = static_cast<uint64_t>(*number);
            for (int at = 7; at >= 0; --at, bits >>= 8)
                numbers[i][static_cast<size_t>(at)] = static_cast<char>(bits & 0xff);
            values[i] = numbers[i].data();
            lengths[i] = 8;
        } else if (const auto* text = std::get_if<std::string>(&params[i])) {
            values[i] = text->data();
            lengths[i] = static_cast<int>(text->size());
        } else if (const auto* bytes = std::get_if<TSqlBytes>(&params[i])) {
            values[i] = bytes->Bytes.data();
            lengths[i] = static_cast<int>(bytes->Bytes.size());
        }
    }
    const TResult result(PQexecPrepared(FConnection, found->second.c_str(),
                                        static_cast<int>(params.size()), values.data(),
                                        lengths.data(), formats.data(), 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK) return {};
    if (status != PGRES_TUPLES_OK) Fail(what, result.get());
    const int rowCount = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    std::vector<TSqlRow> rows(static_cast<size_t>(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        TSqlRow& columnValues = rows[static_cast<size_t>(row)];
        columnValues.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column)
            columnValues.push_back(ValueOf(result.get(), row, column));
    }
    return rows;
}

void TPostgresConnection::RunScript(std::string_view sql) {
    EnsureConnected();
    const TResult result(PQexec(FConnection, std::string(sql).c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        Fail("write to", result.get());
    }
}

void TPostgresConnection::BeginWrite() {
    EnsureConnected();
    // READ COMMITTED whatever the server's default: each statement after the
    // lock sees what the writer before committed (a snapshot taken at the
    // first statement, as REPEATABLE READ takes it, would predate the lock).
    const TResult begun(PQexec(FConnection, "BEGIN ISOLATION LEVEL READ COMMITTED"));
    if (PQresultStatus(begun.get()) != PGRES_COMMAND_OK) Fail("write to", begun.get());
    FWriting = true;
    try {
        const TSqlValue key = WriterLock;
        Run("SELECT pg_advisory_xact_lock(?)", std::span(&key, 1));
    } catch (...) {
        Rollback();
        throw;
    }
}

void TPostgresConnection::Commit() {
    EnsureConnected();
    FWriting = false;
    const TResult result(PQexec(FConnection, "COMMIT"));
    if (PQstatus(FConnection) != CONNECTION_OK) {
        throw TStoreError("The connection to the register's PostgreSQL server " + FServer +
                          " was lost while a write was committed: look whether it was saved.");
    }
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) Fail("write to", result.get());
    // A transaction that failed earlier ends in ROLLBACK, reported as done.
    if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
        throw TStoreError(
            "Cannot write to the register in " + FName +
            ": an error earlier in the same write undid it, and nothing of it was saved.");
    }
}

void TPostgresConnection::Rollback() noexcept {
    FWriting = false;
    if (!FConnection) return;
    const PGTransactionStatusType status = PQtransactionStatus(FConnection);
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
        PQclear(PQexec(FConnection, "ROLLBACK"));
}
