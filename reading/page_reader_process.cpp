#include "page_reader_process.h"

#ifndef _WIN32

#include "exception.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// The caller's environment, with glibc's allocator tuned (unless the caller
// tunes it itself): a page and the decoder's copies of it are megabytes
// each, which a new process otherwise faults in 4 KiB at a time (an A4 page
// at 300 dpi: 5300 faults and 50 ms of system time). Backed by transparent
// huge pages, and taken from the heap (blocks up to 32 MiB), which keeps
// what is freed, they fault in 2 MiB at a time, and a file's next page
// reuses the first's memory (twelve files of a stack: 25,000 faults and
// 0.95 s of processor time with huge pages alone, 8,500 and 0.76 s so).
// Other allocators ignore it.
std::vector<char*> ReaderEnvironment() {
    static char hugePages[] =
        "GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:"
        "glibc.malloc.trim_threshold=268435456";
    std::vector<char*> environment;
    bool tuned = false;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        tuned = tuned || std::string_view(*variable).starts_with("GLIBC_TUNABLES=");
        environment.push_back(*variable);
    }
    if (!tuned) environment.push_back(hugePages);
    environment.push_back(nullptr);
    return environment;
}

class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

} // namespace

TPageReaderProcess::TPageReaderProcess(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments, int file,
                                       TReaderStop* stop)
    : FStop(stop) {
    int sockets[2];
    // A socket, not a pipe: sending to a reader that has died gives EPIPE
    // (MSG_NOSIGNAL) instead of a SIGPIPE that would end this program.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        throw Exception(std::string("cannot start the barcode reader: ") + std::strerror(errno));
    TFd ours(sockets[0]);
    const TFd theirs(sockets[1]);
    // Started, not forked: a copy of this program could inherit a lock that
    // another of its threads held (seen: the sanitizer's allocator).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDOUT_FILENO);
    // Moved above the descriptors given to the reader, so that a dup2 onto
    // itself cannot keep its close-on-exec flag.
    const TFd moved(file >= 0 ? ::fcntl(file, F_DUPFD_CLOEXEC, 10) : -1);
    if (file >= 0 && moved.Get() < 0)
        throw Exception(std::string("cannot start the barcode reader: ") + std::strerror(errno));
    if (moved.Get() >= 0) posix_spawn_file_actions_adddup2(&actions, moved.Get(), 3);
    const std::string path = program.string();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<char*> environment = ReaderEnvironment();
    const int error =
        ::posix_spawn(&FChild, path.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw Exception("cannot start the barcode reader \"" + path +
                        "\": " + std::strerror(error));
    FSocket = ours.Release();
    if (FStop && !FStop->Attach(FChild)) Kill();
}

TPageReaderProcess::~TPageReaderProcess() {
    if (!FStatus) {
        Kill();
        Wait();
    }
    ::close(FSocket);
}

void TPageReaderProcess::Kill() {
    if (!FStatus) ::kill(FChild, SIGKILL);
}

int TPageReaderProcess::Wait() {
    if (FStatus) return *FStatus;
    // Detached first: once waited for, the id may be given to another process.
    if (FStop) FStop->Detach(FChild);
    int status = 0;
    while (::waitpid(FChild, &status, 0) < 0 && errno == EINTR) {
    }
    FStatus = status;
    return status;
}

std::string HowTheReaderEnded(int status) {
    if (WIFSIGNALED(status))
        return "the barcode reader failed on it (signal " + std::to_string(WTERMSIG(status)) +
               ", " + ::strsignal(WTERMSIG(status)) + ")";
    return "the barcode reader failed on it (exit code " + std::to_string(WEXITSTATUS(status)) +
           ")";
}

#endif
