#include "isolated_symbol_finder.h"

#include "companion_program.h"
#include "exception.h"
#include "page_exchange.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

// Long enough for the largest page the limits let through, read every way
// the finder tries; a page that takes longer has made the decoder loop.
constexpr std::chrono::milliseconds PageTimeLimit{120'000};

constexpr std::string_view PageReaderName = "trelvanic-page-reader";

[[noreturn]] void PageFailed(std::string_view name, int32_t number, const std::string& reason) {
    throw Exception("Cannot read page " + std::to_string(number) + " of \"" + std::string(name) +
                    "\": " + reason + ".");
}

#ifndef _WIN32

// A socket, not a pipe: sending to a reader that has died gives EPIPE
// (MSG_NOSIGNAL) instead of a SIGPIPE that would end this program.
class TReaderSocket {
public:
    explicit TReaderSocket(int fd) : FFd(fd) {}
    ~TReaderSocket() { ::close(FFd); }
    TReaderSocket(const TReaderSocket&) = delete;
    TReaderSocket& operator=(const TReaderSocket&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

// Sends the request and reads the answer to its end, both at once, so that
// neither side waits on a full buffer; false when the time is up first.
bool Exchange(int fd, const TGrayPage& page, std::chrono::milliseconds limit, std::string& answer) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::array<char, PageRequestHeaderSize> header = PageRequestHeader(page);
    const std::string_view parts[] = {
        {header.data(), header.size()},
        {reinterpret_cast<const char*>(page.Pixels.data()), page.Pixels.size()}};
    size_t part = 0;
    std::string_view sending = parts[0];
    std::array<char, 65536> buffer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const bool toSend = part < std::size(parts);
        pollfd wait{fd, static_cast<short>(POLLIN | (toSend ? POLLOUT : 0)), 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        if (toSend && (wait.revents & POLLOUT)) {
            const ssize_t sent =
                ::send(fd, sending.data(), sending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                sending.remove_prefix(static_cast<size_t>(sent));
                while (sending.empty() && ++part < std::size(parts))
                    sending = parts[part];
            } else if (sent < 0 && errno != EINTR && errno != EAGAIN) {
                // The reader is gone; how it ended tells why.
                part = std::size(parts);
            }
        }
        if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got > 0)
                answer.append(buffer.data(), static_cast<size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                return true;
        }
    }
}

// The caller's environment, with glibc's allocator told to back its large
// blocks with transparent huge pages (unless the caller tunes it itself): a
// page and the decoder's copies of it are tens of megabytes, which a new
// process otherwise faults in 4 KiB at a time (an A4 page at 300 dpi:
// 5300 faults and 50 ms of system time, with huge pages 1400 to 2200 and
// 10 to 20 ms). Other allocators ignore it.
std::vector<char*> ReaderEnvironment() {
    static char hugePages[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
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

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status))
        return "the barcode reader failed on it (signal " + std::to_string(WTERMSIG(status)) +
               ", " + ::strsignal(WTERMSIG(status)) + ")";
    return "the barcode reader failed on it (exit code " + std::to_string(WEXITSTATUS(status)) +
           ")";
}

#endif

} // namespace

std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number, const std::filesystem::path& program,
                                              std::chrono::milliseconds limit) {
#ifdef _WIN32
    (void)program;
    (void)limit;
    try {
        return FindSymbols(page);
    } catch (const std::exception& error) {
        PageFailed(name, number, error.what());
    }
#else
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        PageFailed(name, number,
                   std::string("cannot start the barcode reader: ") + std::strerror(errno));
    const TReaderSocket ours(sockets[0]);
    pid_t child = 0;
    {
        const TReaderSocket theirs(sockets[1]);
        // Started, not forked: a copy of this program could inherit a lock
        // that another of its threads held (seen: the sanitizer's allocator).
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, theirs.Fd(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, theirs.Fd(), STDOUT_FILENO);
        const std::string path = program.string();
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        const std::vector<char*> environment = ReaderEnvironment();
        const int error =
            ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            PageFailed(name, number,
                       "cannot start the barcode reader \"" + path + "\": " + std::strerror(error));
    }
    std::string answer;
    const bool ended = Exchange(ours.Fd(), page, limit, answer);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) PageFailed(name, number, "the barcode reader took too long and was stopped");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        PageFailed(name, number, HowItEnded(status));
    const std::optional<TPageAnswer> parsed = ParsePageAnswer(answer);
    if (!parsed) PageFailed(name, number, "the barcode reader gave no whole answer");
    if (parsed->Error) PageFailed(name, number, *parsed->Error);
    return parsed->Symbols;
#endif
}

std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number) {
#ifdef _WIN32
    return FindSymbolsIsolated(page, name, number, {}, PageTimeLimit);
#else
    const std::optional<std::filesystem::path> program = FindCompanionProgram(PageReaderName);
    if (!program)
        PageFailed(name, number,
                   "the barcode reader \"" + std::string(PageReaderName) +
                       "\" is not installed beside the program");
    return FindSymbolsIsolated(page, name, number, *program, PageTimeLimit);
#endif
}
