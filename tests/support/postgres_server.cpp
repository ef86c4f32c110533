/*
 * Gives each test program one PostgreSQL server, built lazily by the Server() singleton on first
 * use. TServer's constructor picks the newest installed server programs, makes a folder under
 * /tmp, starts a detached watchdog, then runs initdb, appends socket-only settings, rewrites
 * pg_hba.conf and starts the server with pg_ctl. The public functions connect as the trusted
 * superuser through TAdminConnection and Execute to create databases and password roles, each
 * named from one shared counter. As root, every server program is prefixed with runuser so that it
 * runs as postgres.
 */
#include "postgres_server.h"

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp so that every child inherits the test program's environment.
extern char** environ;

namespace trelvanic::test {
namespace {

namespace fs = std::filesystem;

// The superuser that initdb creates; pg_hba.conf lets only this role in without a password.
constexpr char Admin[] = "trelvanic_admin";
// Generous: two test programs start servers at once on a loaded machine.
constexpr char StartSeconds[] = "300";

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newest server installed: /usr/lib/postgresql/<version>/bin.
fs::path ServerPrograms() {
    fs::path newest;
    int newestVersion = -1;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        // A folder named "16" gives 16; a name that does not start with digits gives 0. Folders
        // without bin/initdb are skipped, and a missing /usr/lib/postgresql yields no entries, so
        // the throw below follows.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > newestVersion && fs::exists(entry.path() / "bin" / "initdb", error)) {
            newestVersion = version;
            newest = entry.path() / "bin";
        }
    }
    if (newest.empty()) {
        throw std::runtime_error("No PostgreSQL server in /usr/lib/postgresql/*/bin: install the "
                                 "postgresql package (scripts/install-deps.sh).");
    }
    return newest;
}

// Starts `args` with standard input from `input` (or /dev/null) and its
// output into `log` (or /dev/null), in a session of its own if `detach`.
pid_t Spawn(const std::vector<std::string>& args, int input, const std::string& log, bool detach) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // Standard output is opened before standard error is duplicated from it, so both streams land
    // in the same log, appended after earlier runs.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     log.empty() ? "/dev/null" : log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A new session keeps the child out of the test's process group, so a kill of that group does
    // not reach it.
    if (detach) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Searches PATH for args[0], so "sh" and "runuser" need no full path. The error comes back as
    // the return value, not in errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("Cannot start " + args[0] + ": " + std::strerror(error));
    return pid;
}

class TServer {
public:
    TServer() : FPrograms(ServerPrograms()) {
        // The server refuses to run as root: as root, its programs run as
        // `postgres`, in a folder it owns.
        const passwd* owner = nullptr;
        if (::geteuid() == 0) {
            owner = ::getpwnam("postgres");
            if (!owner)
                throw std::runtime_error(
                    "Running as root, and there is no user postgres to run the server.");
            FAs = {"runuser", "-u", "postgres", "--"};
        }
        char folder[] = "/tmp/trelvanic-pg-XXXXXX";
        if (!::mkdtemp(folder))
            throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
        FFolder = folder;
        // Started before chown and initdb, so the folder is removed at the program's end even if a
        // later step throws. The script has no set -e, so a failing pg_ctl stop still reaches rm
        // -rf.
        StartWatchdog();
        if (owner && ::chown(folder, owner->pw_uid, owner->pw_gid) != 0) {
            throw std::runtime_error(std::string("chown ") + folder + ": " + std::strerror(errno));
        }
        const std::string data = FFolder + "/data";
        // Trust authentication here is replaced by the pg_hba.conf written below.
        RunToEnd({(FPrograms / "initdb").string(), "-D", data, "-U", Admin, "-A", "trust", "-E",
                  "UTF8", "--locale=C.UTF-8", "--no-sync"},
                 "initdb.log");
        // Only the socket in our folder; no durability, which tests do not need.
        std::ofstream(data + "/postgresql.conf", std::ios::app)
            << "listen_addresses = ''\n"
            << "unix_socket_directories = '" << FFolder << "'\n"
            << "port = 5432\n"
            << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        // The superuser is trusted; every other role gives its password.
        std::ofstream(data + "/pg_hba.conf", std::ios::trunc) << "local all " << Admin << " trust\n"
                                                              << "local all all scram-sha-256\n";
        // -w waits until the server accepts connections, for at most StartSeconds.
        RunToEnd({(FPrograms / "pg_ctl").string(), "-D", data, "-l", FFolder + "/server.log", "-w",
                  "-t", StartSeconds, "start"},
                 "pg_ctl.log");
    }

    std::string Connection(const std::string& database, const std::string& user) const {
        return "postgresql:///" + database + "?host=" + FFolder + "&port=5432&user=" + user;
    }

    // Atomic, so threads calling at once get distinct names; the first call gives "register_1" or
    // "clerk_1", and both prefixes share one counter.
    std::string NextName(const char* prefix) { return prefix + std::to_string(++FCount); }

private:
    // A process of its own session (outside the test's process group, which
    // ctest kills at a timeout) that waits for the end of the test program,
    // seen as the end of a pipe only the program holds, then stops the server
    // and removes the folder: after a normal exit and after a crash alike.
    void StartWatchdog() {
        // O_CLOEXEC keeps the write end out of every spawned child. The read end survives as the
        // watchdog's standard input because dup2 clears the flag, so cat sees end of file only
        // when the test program exits.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        // "watchdog" becomes $0 and the folder $1. After shift, "$@" is the optional runuser
        // prefix followed by pg_ctl stop.
        std::vector<std::string> args{
            "sh", "-c", "cat >/dev/null; folder=$1; shift; \"$@\"; rm -rf \"$folder\"", "watchdog",
            FFolder};
        args.insert(args.end(), FAs.begin(), FAs.end());
        // Immediate mode skips the shutdown checkpoint; the folder is deleted right afterwards
        // anyway.
        args.insert(args.end(), {(FPrograms / "pg_ctl").string(), "-D", FFolder + "/data", "-m",
                                 "immediate", "stop"});
        Spawn(args, ends[0], "", true);
        ::close(ends[0]);
        // ends[1] stays open, on purpose, to the program's end.
    }

    // Taken by value, so prefixing FAs leaves the caller's vector untouched.
    void RunToEnd(std::vector<std::string> args, const std::string& log) {
        args.insert(args.begin(), FAs.begin(), FAs.end());
        const std::string logFile = FFolder + "/" + log;
        const pid_t pid = Spawn(args, -1, logFile, false);
        int status = 0;
        // Retried when a signal interrupts the wait, so status is always the child's real exit.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A signal death or a nonzero exit both throw, with the program's log and any server.log
        // attached.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::string command;
            for (const std::string& arg : args)
                command += arg + " ";
            std::string message = "The test's PostgreSQL server did not start: " + command +
                                  "failed:\n" + ReadFile(logFile);
            if (fs::exists(FFolder + "/server.log"))
                message += "\nserver.log:\n" + ReadFile(FFolder + "/server.log");
            throw std::runtime_error(message);
        }
    }

    fs::path FPrograms;
    std::string FFolder;
    std::vector<std::string> FAs;
    std::atomic<int> FCount = 0;
};

TServer& Server() {
    // Constructed once, on the first call; if construction throws, the next call tries again.
    static TServer server;
    return server;
}

// Runs `sql` as the superuser on `connection`, throwing on any error.
void Execute(PGconn* connection, const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    // Only PGRES_COMMAND_OK counts as success, so a statement that returns rows would also throw.
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!done) throw std::runtime_error(sql + ": " + PQerrorMessage(connection));
}

struct TAdminConnection {
    explicit TAdminConnection(const std::string& connection)
        : Connection(PQconnectdb(connection.c_str())) {
        // The destructor does not run when the constructor throws, so the failed connection is
        // finished here.
        if (PQstatus(Connection) != CONNECTION_OK) {
            const std::string reason = PQerrorMessage(Connection);
            PQfinish(Connection);
            throw std::runtime_error("Cannot connect to the test's PostgreSQL server: " + reason);
        }
    }
    ~TAdminConnection() { PQfinish(Connection); }
    TAdminConnection(const TAdminConnection&) = delete;
    TAdminConnection& operator=(const TAdminConnection&) = delete;

    std::string Identifier(const std::string& name) const {
        // Double-quotes the name and doubles any quotes inside it.
        char* quoted = PQescapeIdentifier(Connection, name.c_str(), name.size());
        std::string result = quoted;
        PQfreemem(quoted);
        return result;
    }

    PGconn* Connection;
};

} // namespace

std::string FreshPostgresDatabase() {
    TServer& server = Server();
    const std::string database = server.NextName("register_");
    // Connects to the "postgres" maintenance database, since the new database does not exist yet.
    TAdminConnection admin(server.Connection("postgres", Admin));
    // The name comes from NextName, letters, digits and an underscore, so it goes unquoted.
    Execute(admin.Connection, "CREATE DATABASE " + database);
    return server.Connection(database, Admin);
}

TPostgresLogin PostgresPasswordLogin(const std::string& connection) {
    TServer& server = Server();
    TAdminConnection admin(connection);
    // The database that `connection` names, so the grants below apply there.
    const std::string database = PQdb(admin.Connection);
    TPostgresLogin login;
    login.User = server.NextName("clerk_");
    login.Password = "Hidden-" + login.User + "-q7Zr";
    login.Connection = server.Connection(database, login.User);
    // The server gets the password's SCRAM verifier, never the password.
    char* verifier = PQencryptPasswordConn(admin.Connection, login.Password.c_str(),
                                           login.User.c_str(), "scram-sha-256");
    if (!verifier) throw std::runtime_error(PQerrorMessage(admin.Connection));
    char* literal = PQescapeLiteral(admin.Connection, verifier, std::strlen(verifier));
    const std::string password = literal;
    PQfreemem(literal);
    PQfreemem(verifier);
    const std::string role = admin.Identifier(login.User);
    Execute(admin.Connection, "CREATE ROLE " + role + " LOGIN PASSWORD " + password);
    Execute(admin.Connection,
            "GRANT ALL ON DATABASE " + admin.Identifier(database) + " TO " + role);
    // Run while connected to that database, so it reaches that database's public schema.
    Execute(admin.Connection, "GRANT ALL ON SCHEMA public TO " + role);
    return login;
}

std::string UnreachablePostgres() {
    // The process id keeps each program's path distinct; this folder is never created.
    return "postgresql:///register?host=/nonexistent/trelvanic-pg-" + std::to_string(::getpid()) +
           "&port=5432&user=" + Admin;
}

} // namespace trelvanic::test
