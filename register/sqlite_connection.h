// The register in one SQLite file: the office's default store, on the
// clerk's own machine. A busy timeout, so that the windows and trelvanic-cli
// use one file at once (the register turns on the write-ahead journal once
// it knows the file is its own); the file readable by its owner only.
#pragma once

#include "sql_connection.h"

#include <filesystem>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class TSqliteConnection final : public TSqlConnection {
public:
    // Opens the file, making it (and its folder) when it is not there.
    // Throws TStoreError naming the file when it cannot be opened or is not
    // an SQLite database.
    explicit TSqliteConnection(const std::filesystem::path& file);
    ~TSqliteConnection() override;
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    TSqlDialect Dialect() const override { return TSqlDialect::Sqlite; }
    const std::string& Name() const override { return FName; }
    std::vector<TSqlRow> Run(std::string_view sql, std::span<const TSqlValue> params = {}) override;
    void RunScript(std::string_view sql) override;
    void BeginWrite() override;
    void Commit() override;
    void Rollback() noexcept override;

    // Copies the whole database into `target` while others may write to it
    // (SQLite's online backup), as a new file put in place when whole.
    void Backup(const std::filesystem::path& target);

private:
    [[noreturn]] void Fail(std::string_view what) const;
    sqlite3_stmt* Prepared(std::string_view sql);

    std::string FName;
    sqlite3* FDatabase = nullptr;
    // Statements prepared once per connection: a registration runs the same
    // few thousands of times.
    std::map<std::string, sqlite3_stmt*, std::less<>> FStatements;
};
