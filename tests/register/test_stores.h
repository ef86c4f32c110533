// A new, empty store for each test, on each server the register runs on:
// an SQLite file in a folder of its own, or a database of its own on the
// PostgreSQL server the tests start.
#pragma once

#include "postgres_server.h"
#include "sql_connection.h"
#include "store_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace trelvanic::test {

class TTestFolder {
public:
    TTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelvanic-register-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        Path = pattern;
    }
    ~TTestFolder() {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;

    std::filesystem::path Path;
};

// One store a test uses, opened as often as the test needs connections.
class TTestStore {
public:
    explicit TTestStore(TSqlDialect dialect)
        : Location(dialect == TSqlDialect::Sqlite ? (Folder.Path / "register.sqlite3").string()
                                                  : FreshPostgresDatabase()) {}

    std::unique_ptr<TSqlConnection> Open() const { return ConnectToStore(Location); }

    // A folder for the test's other files (and the SQLite store's).
    TTestFolder Folder;
    // The file of an SQLite store, or the connection string of a database.
    std::string Location;
};

inline const auto EveryStore = testing::Values(TSqlDialect::Sqlite, TSqlDialect::Postgres);

inline std::string DialectName(const testing::TestParamInfo<TSqlDialect>& info) {
    return info.param == TSqlDialect::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace trelvanic::test
