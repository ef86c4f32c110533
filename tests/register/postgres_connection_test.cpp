// The PostgreSQL connection on a real server of the test's own: values kept
// exactly through bound parameters, writers one at a time, and connection and
// statement errors that name the store and never show a password.
#include "postgres_connection.h"
#include "postgres_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include <unistd.h>

namespace {

using trelvanic::test::FreshPostgresDatabase;
using trelvanic::test::PostgresPasswordLogin;
using trelvanic::test::UnreachablePostgres;
using Rows = std::vector<TSqlRow>;

// Runs the action and returns the text of the TStoreError it throws; any other exception leaves
// the test. If nothing is thrown it records a non-fatal failure and returns an empty string, so
// later checks on the message fail too.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const TStoreError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no TStoreError";
    return {};
}

// The connection string with another database's name in it.
std::string WithDatabase(const std::string& connection, const std::string& database) {
    const size_t start = connection.find(":///") + 4;
    return connection.substr(0, start) + database + connection.substr(connection.find('?'));
}

// Waits for something another connection or thread makes true; the bound
// only keeps a broken test from hanging.
bool Eventually(const std::function<bool()>& condition) {
    // The condition is tested before the deadline, so one already true returns at once; otherwise
    // it is polled every 10 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Each test gets its own fresh database. FDatabase is declared before FConnection, so it is set
// before the connection is built from it.
class PostgresConnectionTest : public ::testing::Test {
protected:
    const std::string FDatabase = FreshPostgresDatabase();
    TPostgresConnection FConnection{FDatabase};
};

TEST_F(PostgresConnectionTest, NamesTheDatabaseAndServer) {
    EXPECT_EQ(FConnection.Dialect(), TSqlDialect::Postgres);
    const std::string database = FDatabase.substr(14, FDatabase.find('?') - 14);
    const std::string host = FDatabase.substr(FDatabase.find("host=") + 5,
                                              FDatabase.find('&') - FDatabase.find("host=") - 5);
    EXPECT_EQ(FConnection.Name(), "PostgreSQL database \"" + database + "\" on \"" + host + "\"");
}

// All 256 byte values, NUL and backslash included, in one string.
TEST_F(PostgresConnectionTest, ValuesComeBackExactly) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    // Covers NULL, both int64 limits, empty text and empty bytes, text shaped like an injection, a
    // lone "?" that must stay a value and not become a placeholder, and bytes that are not valid
    // UTF-8.
    const std::vector<TSqlValue> values{
        std::monostate{},
        int64_t{0},
        int64_t{-1},
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max(),
        std::string(),
        std::string("办公厅关于印发《收发文登记办法》的通知"),
        std::string("'); DROP TABLE values_kept; --"),
        std::string("?"),
        TSqlBytes{},
        TSqlBytes{std::string("\0\0\x01\xff", 4)},
        TSqlBytes{everyByte},
        TSqlBytes{std::string("\xb0\xec\xb9\xab\xcc\xfc", 6)}, // code page 936
    };
    // One key column plus one column per value type, so each value goes into the column of its own
    // type.
    FConnection.RunScript(
        "CREATE TABLE values_kept (at bigint, number bigint, text text, bytes bytea)");
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // A bare `SELECT ?` keeps the value's type, as SQLite does.
        const TSqlValue& value = values[i];
        // The SELECT only gives each value back if its type is sent with it.
        EXPECT_EQ(FConnection.Run("SELECT ?", std::span(&value, 1)), (Rows{{value}}));
        // The same statement with NULL or a value in each column: prepared
        // once per set of types.
        const std::vector<TSqlValue> row{
            static_cast<int64_t>(i),
            std::holds_alternative<int64_t>(value) ? value : TSqlValue{},
            std::holds_alternative<std::string>(value) ? value : TSqlValue{},
            std::holds_alternative<TSqlBytes>(value) ? value : TSqlValue{},
        };
        // Each row leaves two of the three value columns NULL.
        FConnection.Run("INSERT INTO values_kept VALUES (?, ?, ?, ?)", row);
        const TSqlValue at = static_cast<int64_t>(i);
        // Read back by key, the row must equal what was inserted, NULLs included.
        EXPECT_EQ(FConnection.Run("SELECT * FROM values_kept WHERE at = ?", std::span(&at, 1)),
                  (Rows{row}));
    }
    // One row per value shows no insert was lost or doubled.
    EXPECT_EQ(FConnection.Run("SELECT count(*) FROM values_kept"),
              (Rows{{int64_t(values.size())}}));
    // Bytes read in the escape form where the server is set to give it.
    FConnection.RunScript("SET bytea_output = escape");
    // Escape output writes backslash and non-printing bytes as escapes, so all 256 bytes test the
    // decoding of every such case.
    const TSqlValue bytes = TSqlBytes{everyByte};
    EXPECT_EQ(FConnection.Run("SELECT ?", std::span(&bytes, 1)), (Rows{{bytes}}));
}

TEST_F(PostgresConnectionTest, ColumnTypesMapToValues) {
    // Booleans come back as 1 and 0, smallint and integer as int64, numeric and date as their
    // text, and NULL as monostate.
    EXPECT_EQ(FConnection.Run("SELECT 1 = 1, 1 = 2, CAST(7 AS smallint), CAST(-8 AS integer), 1.5, "
                              "DATE '2024-03-01', NULL"),
              (Rows{{int64_t{1}, int64_t{0}, int64_t{7}, int64_t{-8}, std::string("1.5"),
                     std::string("2024-03-01"), std::monostate{}}}));
    // Each result row becomes one TSqlRow, in server order.
    EXPECT_EQ(FConnection.Run("SELECT n FROM generate_series(1, 3) AS n"),
              (Rows{{int64_t{1}}, {int64_t{2}}, {int64_t{3}}}));
    // No result rows give an empty vector, not a row of NULLs.
    EXPECT_EQ(FConnection.Run("SELECT 1 WHERE false"), Rows{});
}

TEST_F(PostgresConnectionTest, PlaceholdersAreNumberedInOrder) {
    // The '?' in the string literal and in the quoted identifier must be left alone; only the bare
    // ones become numbered parameters.
    std::string sql = "SELECT '?', \"?column?\"";
    std::vector<TSqlValue> params;
    TSqlRow expected{std::string("?"), std::string("a ? b")};
    // 500 placeholders run the numbering into three digits. Types cycle with i % 3: i = 3 is int64
    // 3, i = 4 the text "4号", i = 5 the single byte 0x05.
    for (int i = 0; i < 500; ++i) {
        sql += ", ?";
        params.push_back(i % 3 == 0   ? TSqlValue{int64_t{i}}
                         : i % 3 == 1 ? TSqlValue{std::to_string(i) + "号"}
                                      : TSqlValue{TSqlBytes{std::string(1, static_cast<char>(i))}});
        expected.push_back(params.back());
    }
    // The subquery supplies the column "?column?" that the quoted identifier refers to.
    sql += " FROM (SELECT 'a ? b' AS \"?column?\") AS quoted";
    // Value i must land in column i + 2, after the two quoted columns.
    EXPECT_EQ(FConnection.Run(sql, params), (Rows{expected}));
    // A placeholder directly before "||" must still be found.
    EXPECT_EQ(FConnection.Run("SELECT ? || ?||'!'",
                              std::vector<TSqlValue>{std::string("a"), std::string("b")}),
              (Rows{{std::string("ab!")}}));

    // Two placeholders with one value must fail, naming both counts.
    const std::string message =
        Message([&] { FConnection.Run("SELECT ?, ?", std::span(params.data(), 1)); });
    EXPECT_NE(message.find("2 placeholders for 1 values"), std::string::npos) << message;
}

TEST_F(PostgresConnectionTest, ChineseTextMakesTrigrams) {
    // The test server's locale must class Chinese characters as letters, or
    // pg_trgm finds no trigrams in a Chinese title.
    FConnection.RunScript("CREATE EXTENSION pg_trgm");
    // The two titles differ only by one character in the middle.
    const std::vector<TSqlValue> titles{std::string("办公厅通知"), std::string("办公厅的通知")};
    // pg_trgm pads each word with two leading blanks and one trailing blank, so five characters
    // give 6 trigrams; "%" is true, read as 1, when the titles are similar enough.
    EXPECT_EQ(FConnection.Run("SELECT array_length(show_trgm(?), 1), ? % ?",
                              std::vector<TSqlValue>{titles[0], titles[0], titles[1]}),
              (Rows{{int64_t{6}, int64_t{1}}}));
}

TEST_F(PostgresConnectionTest, WritersWaitForEachOther) {
    FConnection.RunScript("CREATE TABLE ledger (serial bigint)");
    // Two more connections to the same database: one writes from another thread, one only watches.
    TPostgresConnection second(FDatabase);
    TPostgresConnection observer(FDatabase);

    // The first writer holds the write lock from here until its commit.
    FConnection.BeginWrite();
    // Atomic because the main thread reads it while the writer thread may set it; the other
    // results are read only after the join.
    std::atomic<bool> secondBegan = false;
    Rows secondSaw;
    std::exception_ptr secondFailed;
    // Any exception is caught and kept, because one that leaves a thread's function ends the whole
    // program.
    std::thread writer([&] {
        try {
            second.BeginWrite();
            secondBegan = true;
            secondSaw = second.Run("SELECT max(serial) FROM ledger");
            second.Run("INSERT INTO ledger VALUES (2)");
            second.Commit();
        } catch (...) {
            secondFailed = std::current_exception();
        }
    });
    // The second writer is waiting for the register's lock on the server.
    const bool waiting = Eventually([&] {
        // Exactly one advisory lock not yet granted shows that the second BeginWrite is blocked on
        // the server.
        return observer.Run(
                   "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted") ==
               Rows{{int64_t{1}}};
    });
    EXPECT_TRUE(waiting);
    // BeginWrite has not returned, so the second writer has not read or written anything yet.
    EXPECT_FALSE(secondBegan);
    FConnection.Run("INSERT INTO ledger VALUES (1)");
    FConnection.Commit();
    // Joining before secondSaw is read keeps the two threads from using it at once.
    writer.join();
    // An exception from the writer thread fails the test here.
    if (secondFailed) std::rethrow_exception(secondFailed);
    // It read after the first writer committed.
    EXPECT_EQ(secondSaw, (Rows{{int64_t{1}}}));
    EXPECT_EQ(FConnection.Run("SELECT serial FROM ledger ORDER BY serial"),
              (Rows{{int64_t{1}}, {int64_t{2}}}));
}

TEST_F(PostgresConnectionTest, AFailedWriteIsNotSaved) {
    FConnection.RunScript("CREATE TABLE ledger (serial bigint PRIMARY KEY)");
    FConnection.BeginWrite();
    FConnection.Run("INSERT INTO ledger VALUES (1)");
    // Statement errors name the store and end with the server's message and a full stop.
    const std::string failed = Message([&] { FConnection.Run("INSERT INTO ledger VALUES (1)"); });
    EXPECT_EQ(failed, "Cannot write to the register in " + FConnection.Name() +
                          ": duplicate key value violates unique constraint \"ledger_pkey\".");
    // Committed anyway, the write is undone and says so.
    EXPECT_NE(Message([&] { FConnection.Commit(); }).find("nothing of it was saved"),
              std::string::npos);
    // The row inserted before the failure is gone as well.
    EXPECT_EQ(FConnection.Run("SELECT count(*) FROM ledger"), (Rows{{int64_t{0}}}));

    {
        // The transaction ends with its scope and is never committed, so the row inserted inside
        // it must not remain.
        TWriteTransaction transaction(FConnection);
        FConnection.Run("INSERT INTO ledger VALUES (2)");
    }
    EXPECT_EQ(FConnection.Run("SELECT count(*) FROM ledger"), (Rows{{int64_t{0}}}));
    FConnection.Rollback(); // outside a transaction: nothing to do

    // A failed query says "read"; the failed script below says "write".
    EXPECT_EQ(Message([&] { FConnection.Run("SELECT * FROM missing_table"); }),
              "Cannot read the register in " + FConnection.Name() +
                  ": relation \"missing_table\" does not exist.");
    EXPECT_EQ(Message([&] { FConnection.RunScript("CREATE TABLE ledger (serial bigint)"); }),
              "Cannot write to the register in " + FConnection.Name() +
                  ": relation \"ledger\" already exists.");
}

TEST_F(PostgresConnectionTest, ALostConnectionIsAnErrorThenMadeAgain) {
    FConnection.RunScript("CREATE TABLE ledger (serial bigint)");
    TPostgresConnection admin(FDatabase);
    const auto terminate = [&] {
        // The server process serving FConnection.
        const TSqlRow pid = FConnection.Run("SELECT pg_backend_pid()").at(0);
        // Returns once the server process has ended.
        ASSERT_EQ(admin.Run("SELECT pg_terminate_backend(CAST(? AS integer), 60000)", pid),
                  (Rows{{int64_t{1}}}));
    };

    terminate();
    // Only the first statement after the loss fails.
    const std::string lost = Message([&] { FConnection.Run("SELECT count(*) FROM ledger"); });
    EXPECT_TRUE(lost.starts_with("The connection to the register's PostgreSQL server")) << lost;
    // The next statement connects again and succeeds.
    EXPECT_EQ(FConnection.Run("SELECT count(*) FROM ledger"), (Rows{{int64_t{0}}}));

    // Lost within a write: the commit fails rather than commit nothing.
    FConnection.BeginWrite();
    FConnection.Run("INSERT INTO ledger VALUES (1)");
    terminate();
    // The statement fails on the lost connection; its message is not checked here.
    Message([&] { FConnection.Run("INSERT INTO ledger VALUES (2)"); });
    EXPECT_NE(
        Message([&] { FConnection.Commit(); }).find("was lost during a write, which was not saved"),
        std::string::npos);
    // Clears the failed write on this side before the connection is used again.
    FConnection.Rollback();
    // The row inserted before the loss was not saved.
    EXPECT_EQ(FConnection.Run("SELECT count(*) FROM ledger"), (Rows{{int64_t{0}}}));
}

TEST(PostgresConnectionErrorTest, ConnectionErrorsSayWhatIsWrongAndShowNoPassword) {
    const std::string database = FreshPostgresDatabase();
    const auto login = PostgresPasswordLogin(database);
    // Every wrong password starts with "Wrong-", so each message can be checked for both
    // passwords.
    const std::string wrong = "Wrong-" + login.Password;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("trelvanic-pgpass-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Writes a one-line password file whose "*" fields match any host, port and database.
    const auto passwordFile = [&](const std::string& name, const std::string& password) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file) << "*:*:*:" << login.User << ":" << password << "\n";
        // libpq ignores a password file that others may read.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
        return file.string();
    };
    const std::string right = passwordFile("right", login.Password);
    const std::string stale = passwordFile("stale", wrong);

    // The password from the password file, as clerks are told to keep it.
    TPostgresConnection clerk(login.Connection + "&passfile=" + right);
    EXPECT_EQ(clerk.Run("SELECT current_user"), (Rows{{login.User}}));

    // The wrong password goes inside the connection URI itself.
    const std::string uri = "postgresql://" + login.User + ":" + wrong + "@" +
                            login.Connection.substr(std::string("postgresql://").size());
    // The host as the error messages quote it, taken between "host=" and the first '&'.
    const std::string server =
        "PostgreSQL server \"" +
        login.Connection.substr(login.Connection.find("host=") + 5,
                                login.Connection.find('&') - login.Connection.find("host=") - 5) +
        "\"";
    // Each connection string, with the parts its error message must contain.
    const struct {
        std::string Connection;
        std::vector<std::string> Says;
    } cases[] = {
        {uri,
         {"Authentication failed for user \"" + login.User + "\" at the register's " + server,
          "password authentication failed", "PGPASSFILE"}},
        {login.Connection + "&passfile=" + stale,
         {"Authentication failed for user \"" + login.User + "\"",
          "password retrieved from file \"" + stale + "\""}},
        {login.Connection + "&passfile=" + (folder / "none").string(),
         {"The register's " + server + " asks user \"" + login.User +
              "\" for a password, and none was found",
          "PGPASSFILE"}},
        {WithDatabase(database, "no_such_register"),
         {"The register's PostgreSQL database \"no_such_register\" does not exist on \"",
          "ask the server's administrator to create it"}},
        {UnreachablePostgres(),
         {"Cannot connect to the register's PostgreSQL server \"/nonexistent/trelvanic-pg-",
          "(database \"register\"): connection to server on socket", "No such file or directory"}},
        {"user=" + login.User + " password=" + wrong + " dbname",
         {"The connection string of the register's PostgreSQL database cannot be read"}},
        {"postgresql://" + login.User + ":" + wrong +
             "@/register?host=/nonexistent/socket&port=5432",
         {"Cannot connect to the register's PostgreSQL server \"/nonexistent/socket\""}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Connection);
        const std::string message =
            Message([&] { TPostgresConnection connection(item.Connection); });
        for (const std::string& part : item.Says)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        // Each message must stay on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Neither password may appear, whether it came from the URI or from a file.
        EXPECT_EQ(message.find(login.Password), std::string::npos) << message;
        EXPECT_EQ(message.find("Wrong-"), std::string::npos) << message;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
