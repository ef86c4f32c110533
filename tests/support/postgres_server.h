// A real PostgreSQL server of the test program's own: started at the first
// use in a new folder under /tmp (its Unix socket there, no TCP port, so
// programs run in parallel by ctest do not meet), stopped and removed when
// the program ends however it ends. As root (CI) the server's programs run
// as the `postgres` user, since the server refuses to run as root.
#pragma once

#include <string>

namespace trelvanic::test {

// A new empty database of its own on the server, and the connection string
// of its superuser, who connects without a password:
// "postgresql:///register_3?host=/tmp/trelvanic-pg-Ab12Cd&port=5432&user=trelvanic_admin".
// The server's locale (C.UTF-8) makes pg_trgm's trigrams of Chinese text.
// Throws std::runtime_error, with the server's log, when it cannot start.
std::string FreshPostgresDatabase();

// A role that must give its password (SCRAM-SHA-256 over the socket) to
// connect, with every right in the database of `connection` (a string from
// FreshPostgresDatabase). `Connection` holds no password.
struct TPostgresLogin {
    std::string User;
    std::string Password;
    std::string Connection;
};
TPostgresLogin PostgresPasswordLogin(const std::string& connection);

// A connection string whose socket folder has no server in it.
std::string UnreachablePostgres();

} // namespace trelvanic::test
