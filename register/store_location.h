// Where the register is kept: the user's own SQLite file unless told
// otherwise, another file, or a PostgreSQL database the office shares.
#pragma once

#include "sql_connection.h"

#include <filesystem>
#include <memory>
#include <string_view>

// $XDG_DATA_HOME/trelvanic/register.sqlite3, by default
// ~/.local/share/trelvanic/register.sqlite3; on Windows under %LOCALAPPDATA%.
std::filesystem::path DefaultRegisterFile();

// A postgresql:// or postgres:// connection string, or libpq's key=value
// form (service=office): anything else names an SQLite file.
bool IsPostgresStore(std::string_view store);

// Connects to the store; empty: the default file. Throws TStoreError.
std::unique_ptr<TSqlConnection> ConnectToStore(std::string_view store);
