/*
 * Chooses where the register lives and opens it. A store string names either a PostgreSQL database
 * or an SQLite file; an empty string means the user's default file.
 */
#include "store_location.h"

#include "postgres_connection.h"
#include "sqlite_connection.h"

#include <cstdlib>

// XDG_DATA_HOME is used only when it is absolute; otherwise HOME is tried, and on Windows
// LOCALAPPDATA.
std::filesystem::path DefaultRegisterFile() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) {
        return std::filesystem::path(local) / "Trelvanic" / "register.sqlite3";
    }
#else
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::filesystem::path(data) / "trelvanic" / "register.sqlite3";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "trelvanic" / "register.sqlite3";
    }
#endif
    throw TStoreError("No folder for the register: the user has no home folder; give the store.");
}

// "service=office" is a PostgreSQL store. "./a=b.sqlite3" and "data/host=x" are SQLite files,
// because only the start of the string is compared.
bool IsPostgresStore(std::string_view store) {
    if (store.starts_with("postgresql://") || store.starts_with("postgres://")) return true;
    // key=value pairs: an SQLite file name with "=" in it is written as a path.
    for (const std::string_view key : {"service=", "host=", "dbname=", "user="}) {
        if (store.starts_with(key)) return true;
    }
    return false;
}

std::unique_ptr<TSqlConnection> ConnectToStore(std::string_view store) {
    if (store.empty()) return std::make_unique<TSqliteConnection>(DefaultRegisterFile());
    if (IsPostgresStore(store)) return std::make_unique<TPostgresConnection>(std::string(store));
    return std::make_unique<TSqliteConnection>(std::filesystem::path(std::string(store)));
}
