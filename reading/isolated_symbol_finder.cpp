#include "isolated_symbol_finder.h"

#include "exception.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Long enough for the largest page the limits let through, read every way
// the finder tries; a page that takes longer has made the decoder loop.
constexpr std::chrono::milliseconds PageTimeLimit{120'000};

[[noreturn]] void PageFailed(std::string_view name, int32_t number, const std::string& reason) {
    throw Exception("Cannot read page " + std::to_string(number) + " of \"" + std::string(name) +
                    "\": " + reason + ".");
}

#ifndef _WIN32

// What the child sends back: 'S', then per symbol its length, its bytes and
// its corners; or 'E' and the finder's message. Native byte order: the
// reader is this same program.
void Append(std::string& out, const void* data, size_t size) {
    out.append(static_cast<const char*>(data), size);
}

std::string Serialised(const std::vector<TFoundSymbol>& symbols) {
    std::string out = "S";
    for (const TFoundSymbol& symbol : symbols) {
        const uint64_t size = symbol.Bytes.size();
        Append(out, &size, sizeof size);
        out += symbol.Bytes;
        Append(out, symbol.Corners.data(), sizeof symbol.Corners);
    }
    return out;
}

// Reads what Serialised wrote; false when it is cut short or malformed.
bool Parse(std::string_view in, std::vector<TFoundSymbol>& symbols) {
    if (in.empty() || in[0] != 'S') return false;
    in.remove_prefix(1);
    while (!in.empty()) {
        uint64_t size = 0;
        if (in.size() < sizeof size) return false;
        std::memcpy(&size, in.data(), sizeof size);
        in.remove_prefix(sizeof size);
        TFoundSymbol symbol;
        if (in.size() < sizeof symbol.Corners || size > in.size() - sizeof symbol.Corners)
            return false;
        symbol.Bytes.assign(in.substr(0, size));
        in.remove_prefix(size);
        std::memcpy(symbol.Corners.data(), in.data(), sizeof symbol.Corners);
        in.remove_prefix(sizeof symbol.Corners);
        symbols.push_back(std::move(symbol));
    }
    return true;
}

void WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data.remove_prefix(static_cast<size_t>(written));
    }
}

// In the child: only what the finder needs, then out without running the
// parent's exit handlers or flushing its buffers.
[[noreturn]] void RunChild(int fd, const TGrayPage& page, const TSymbolFinder& finder) {
    std::string out;
    try {
        out = Serialised(finder(page));
    } catch (const std::exception& error) {
        out = std::string("E") + error.what();
    } catch (...) {
        out = "Eunknown error";
    }
    WriteAll(fd, out);
    ::_exit(0);
}

// Reads the child's answer to its end, or until the time is up (false).
bool ReadAnswer(int fd, std::chrono::milliseconds limit, std::string& answer) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<char, 65536> buffer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        answer.append(buffer.data(), static_cast<size_t>(got));
    }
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
                                              int32_t number, const TSymbolFinder& finder,
                                              std::chrono::milliseconds limit) {
#ifdef _WIN32
    (void)limit;
    try {
        return finder(page);
    } catch (const std::exception& error) {
        PageFailed(name, number, error.what());
    }
#else
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        PageFailed(name, number,
                   std::string("cannot start the barcode reader: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        PageFailed(name, number,
                   std::string("cannot start the barcode reader: ") + std::strerror(error));
    }
    if (child == 0) {
        ::close(fds[0]);
        RunChild(fds[1], page, finder);
    }
    ::close(fds[1]);
    std::string answer;
    const bool ended = ReadAnswer(fds[0], limit, answer);
    ::close(fds[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) PageFailed(name, number, "the barcode reader took too long and was stopped");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        PageFailed(name, number, HowItEnded(status));
    if (!answer.empty() && answer[0] == 'E') PageFailed(name, number, answer.substr(1));
    std::vector<TFoundSymbol> symbols;
    if (!Parse(answer, symbols))
        PageFailed(name, number, "the barcode reader gave no whole answer");
    return symbols;
#endif
}

std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number) {
    return FindSymbolsIsolated(page, name, number, FindSymbols, PageTimeLimit);
}
