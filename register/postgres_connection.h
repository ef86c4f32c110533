// The register in a PostgreSQL database that the office's clerks share. The
// password comes only from libpq's own places (the password file, the service
// file, or the connection string itself) and no message shows it; writers are
// serialized by one advisory lock per database, as SQLite serializes them by
// its write lock.
#pragma once

#include "sql_connection.h"

#include <map>
#include <string>

struct pg_conn;
struct pg_result;

class TPostgresConnection final : public TSqlConnection {
public:
    // `connection` is what libpq reads: a postgresql:// (or postgres://) URI
    // or key=value pairs, a service name included. Throws TStoreError when the
    // server cannot be reached, refuses the user or has no such database.
    explicit TPostgresConnection(const std::string& connection);
    ~TPostgresConnection() override;
    TPostgresConnection(const TPostgresConnection&) = delete;
    TPostgresConnection& operator=(const TPostgresConnection&) = delete;

    TSqlDialect Dialect() const override { return TSqlDialect::Postgres; }
    const std::string& Name() const override { return FName; }
    std::vector<TSqlRow> Run(std::string_view sql, std::span<const TSqlValue> params = {}) override;
    void RunScript(std::string_view sql) override;
    void BeginWrite() override;
    void Commit() override;
    void Rollback() noexcept override;

private:
    void StartSession();
    void EnsureConnected();
    [[noreturn]] void Fail(std::string_view what, const pg_result* result) const;

    pg_conn* FConnection = nullptr;
    // The server as messages name it: "db.office.example" or a socket folder.
    std::string FServer;
    std::string FName;
    // Within BeginWrite..Commit: a connection lost then is not silently
    // reopened, or the commit would end a transaction that no longer exists.
    bool FWriting = false;
    // Statements prepared once per session, by their SQL and the types of
    // their values: a registration runs the same few thousands of times.
    std::map<std::string, std::string, std::less<>> FStatements;
};
