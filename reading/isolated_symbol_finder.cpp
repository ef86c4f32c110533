/*
 * Finds the symbols of one page already in memory: on Windows in this process, elsewhere in a new
 * page-reader process started with no arguments and no file. That process gets the page as a
 * header followed by its pixels over its socket, and answers with symbols or an error. Every
 * failure, whether the reader cannot start, times out, is stopped, exits badly or gives an answer
 * that cannot be parsed, is thrown as an Exception naming the page.
 */
#include "isolated_symbol_finder.h"

#include "companion_program.h"
#include "exception.h"
#include "page_exchange.h"
#include "page_reader_process.h"
#include "reader_stop.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#endif

namespace {

// Long enough for the largest page the limits let through, read every way
// the finder tries; a page that takes longer has made the decoder loop.
constexpr std::chrono::milliseconds PageTimeLimit{120'000};

// Builds, for example, Cannot read page 3 of "scan.pdf": reason.
[[noreturn]] void PageFailed(std::string_view name, int32_t number, const std::string& reason) {
    throw Exception("Cannot read page " + std::to_string(number) + " of \"" + std::string(name) +
                    "\": " + reason + ".");
}

#ifndef _WIN32

// Sends the request and reads the answer to its end, both at once, so that
// neither side waits on a full buffer; false when the time is up first.
bool Exchange(int fd, const TGrayPage& page, std::chrono::milliseconds limit, std::string& answer) {
    // The deadline is fixed at the start, so the time spent sending counts as well.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::array<char, PageRequestHeaderSize> header = PageRequestHeader(page);
    const std::string_view parts[] = {
        {header.data(), header.size()},
        {reinterpret_cast<const char*>(page.Pixels.data()), page.Pixels.size()}};
    // part indexes the header and the pixels. Once it reaches 2, POLLOUT is no longer asked for
    // and only the answer is read.
    size_t part = 0;
    std::string_view sending = parts[0];
    std::array<char, 65536> buffer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // duration_cast truncates, so less than 1 ms left counts as no time.
        if (left.count() <= 0) return false;
        const bool toSend = part < std::size(parts);
        pollfd wait{fd, static_cast<short>(POLLIN | (toSend ? POLLOUT : 0)), 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A poll error other than EINTR, or a timeout, is treated the same as time running out,
        // and the caller kills the reader.
        if (ready <= 0) return false;
        if (toSend && (wait.revents & POLLOUT)) {
            const ssize_t sent =
                ::send(fd, sending.data(), sending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                sending.remove_prefix(static_cast<size_t>(sent));
                // Moves on to the next part, skipping empty ones such as a page with no pixels.
                while (sending.empty() && ++part < std::size(parts))
                    sending = parts[part];
            } else if (sent < 0 && errno != EINTR && errno != EAGAIN) {
                // The reader is gone; how it ended tells why.
                part = std::size(parts);
            }
        }
        // POLLHUP and POLLERR are read as well, so a reader that has gone yields end of file or an
        // error and the exchange ends.
        if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got > 0)
                answer.append(buffer.data(), static_cast<size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                return true;
        }
    }
}

#endif

} // namespace

std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number, const std::filesystem::path& program,
                                              std::chrono::milliseconds limit, TReaderStop* stop) {
#ifdef _WIN32
    (void)program;
    (void)limit;
    (void)stop;
    try {
        return FindSymbols(page);
    } catch (const std::exception& error) {
        PageFailed(name, number, error.what());
    }
#else
    std::optional<TPageReaderProcess> reader;
    try {
        // No arguments and -1 for no file: this reader gets its page over the socket.
        reader.emplace(program, std::vector<std::string>{}, -1, stop);
    } catch (const Exception& error) {
        PageFailed(name, number, error.what());
    }
    std::string answer;
    const bool ended = Exchange(reader->Socket(), page, limit, answer);
    // The reader is killed only when the time ran out. Wait reaps it in both cases.
    if (!ended) reader->Kill();
    const int status = reader->Wait();
    // The stop is checked first, so a reader killed by the stop is reported as stopped rather than
    // as timed out or crashed.
    if (stop && stop->Stopped()) PageFailed(name, number, "the reading was stopped");
    if (!ended) PageFailed(name, number, "the barcode reader took too long and was stopped");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        PageFailed(name, number, HowTheReaderEnded(status));
    // The answer is parsed only after a clean exit with status 0.
    const std::optional<TPageAnswer> parsed = ParsePageAnswer(answer);
    if (!parsed) PageFailed(name, number, "the barcode reader gave no whole answer");
    if (parsed->Error) PageFailed(name, number, *parsed->Error);
    return parsed->Symbols;
#endif
}

std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number, TReaderStop* stop) {
#ifdef _WIN32
    // On Windows there is no program to find, and the limit is not used.
    return FindSymbolsIsolated(page, name, number, {}, PageTimeLimit, stop);
#else
    // The reader is looked up beside this program on every call, and its absence is reported as a
    // failure of this page.
    const std::optional<std::filesystem::path> program = FindCompanionProgram(PageReaderName);
    if (!program)
        PageFailed(name, number,
                   "the barcode reader \"" + std::string(PageReaderName) +
                       "\" is not installed beside the program");
    return FindSymbolsIsolated(page, name, number, *program, PageTimeLimit, stop);
#endif
}
