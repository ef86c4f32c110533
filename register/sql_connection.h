// One connection to the database that holds the register, whichever server
// keeps it: statements with `?` placeholders bound in order (values never
// reach SQL as text), rows of values back, and the one write transaction at
// a time that keeps the ledger's serials without gaps.
#pragma once

#include "exception.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Bytes kept exactly (a record, a field in code page 936): BLOB or BYTEA.
struct TSqlBytes {
    std::string Bytes;
    bool operator==(const TSqlBytes&) const = default;
};

// NULL, an integer, UTF-8 text, or bytes.
using TSqlValue = std::variant<std::monostate, int64_t, std::string, TSqlBytes>;
using TSqlRow = std::vector<TSqlValue>;

// What the register's SQL differs in between the servers.
enum class TSqlDialect { Sqlite, Postgres };

// The register cannot be used: the message names the store (the file, or the
// server and database, never a password) and what is wrong.
class TStoreError : public Exception {
public:
    using Exception::Exception;
};

class TSqlConnection {
public:
    virtual ~TSqlConnection() = default;

    virtual TSqlDialect Dialect() const = 0;
    // The store as messages name it: "/home/clerk/.local/share/trelvanic/register.sqlite3"
    // or "PostgreSQL database \"register\" on host \"/run/postgresql\"".
    virtual const std::string& Name() const = 0;

    // Runs one statement; `?` in `sql` stand for `params` in order (a `?`
    // inside a quoted literal is not allowed). Returns the rows it yields:
    // integers as int64_t, text as std::string, BLOB/BYTEA as TSqlBytes.
    virtual std::vector<TSqlRow> Run(std::string_view sql, std::span<const TSqlValue> params = {}) = 0;
    // Several statements without parameters (the schema).
    virtual void RunScript(std::string_view sql) = 0;

    // A transaction that writes: only one at a time among every connection
    // to the store (others wait, within the busy timeout), so that what it
    // reads stays true until it commits.
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    // Never throws: called while another error is on its way.
    virtual void Rollback() noexcept = 0;
};

// Commits when Commit is called, rolls back when left otherwise.
class TWriteTransaction {
public:
    explicit TWriteTransaction(TSqlConnection& connection) : FConnection(connection) {
        FConnection.BeginWrite();
    }
    ~TWriteTransaction() {
        if (!FDone) FConnection.Rollback();
    }
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;

    void Commit() {
        FConnection.Commit();
        FDone = true;
    }

private:
    TSqlConnection& FConnection;
    bool FDone = false;
};
