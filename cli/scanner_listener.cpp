/*
 * Reads a scanner's serial device, or a FIFO, in raw mode and feeds its bytes into a record
 * stream. Each complete record is registered at once as a received entry, and ignored, overlong or
 * cut-short pieces are reported on standard error. A self-pipe, written by the SIGINT and SIGTERM
 * handler, lets one poll wake on either the port or a signal. A signal ends the loop normally,
 * while end of file or a read error ends it with a failure once the stream is flushed. On Windows
 * the command only fails.
 */
#include "scanner_listener.h"

#include "cli_error.h"
#include "record_stream.h"
#include "registration_output.h"
#include "unicode_text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// The device name is never looked at; line.Fail ends the command with its message.
void ListenToScanner(const TCommandLine& line, const std::string&) {
    line.Fail("Listening to a scanner's serial port is not available on Windows yet; use the register window.");
}

#else

namespace {

// Written by the signal handlers: the loop sees a signal as a readable pipe.
int SignalPipe = -1;

// A one-byte write is all the handler does, since write may be called from a signal handler; the
// result is deliberately discarded.
void OnSignal(int) {
    const char byte = 0;
    (void)!::write(SignalPipe, &byte, 1);
}

// The device as a scanner's port is read: raw bytes as they come, no echo,
// no line editing. A file that is no terminal (a FIFO) is read as it is.
void MakeRaw(int device) {
    termios settings{};
    // tcgetattr fails on a file that is no terminal, so a FIFO keeps its settings and is read as
    // it is.
    if (::tcgetattr(device, &settings) != 0) return;
    ::cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::tcsetattr(device, TCSANOW, &settings);
}

// Flushed at once so that each message shows while the loop sits waiting in poll.
void Say(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

void ListenToScanner(const TCommandLine& line, const std::string& device) {
    const std::string shown = ShownText(device);
    // The register is opened before the device, so a store that cannot be opened fails with
    // nothing left open.
    const std::unique_ptr<TCliRegister> store = OpenCliRegister(line);
    // O_NONBLOCK lets a read after poll return EAGAIN instead of hanging; O_NOCTTY keeps the
    // device from becoming the controlling terminal.
    const int port = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (port < 0) {
        throw CliError(ExitCode::Failure,
                       "Cannot open the scanner \"" + shown + "\": " + std::strerror(errno) + ".");
    }
    MakeRaw(port);
    int pipe[2];
    // The pipe is non-blocking, so a handler never hangs on a full pipe; one byte already waiting
    // is enough to wake poll.
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(port);
        throw CliError(ExitCode::Failure, std::string("Cannot wait for signals: ") + std::strerror(errno) + ".");
    }
    // Set before the handlers are installed, so a signal never writes to -1.
    SignalPipe = pipe[1];
    // No SA_RESTART is set, so poll can return EINTR, which the loop retries.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    Say("Listening to the scanner \"" + shown + "\"; every record it sends is registered.\n");

    TRecordStream stream;
    const std::string what = "scanner " + shown;
    // Records are registered one entry at a time, each under the label "scanner NAME"; the other
    // kinds are only reported.
    const auto handle = [&](const std::vector<TStreamPiece>& pieces) {
        for (const TStreamPiece& piece : pieces) {
            switch (piece.Kind) {
            case TStreamPiece::TKind::Record: {
                const TNewEntry entry{TDirection::Received, piece.Bytes, {TSourceKind::Scanner, shown, 0, 0}};
                RegisterEntries(*store, std::span(&entry, 1), std::span(&what, 1), stdout);
                break;
            }
            case TStreamPiece::TKind::Ignored:
                Say("ignored " + std::to_string(piece.Bytes.size()) +
                    " bytes from the scanner that are not a document barcode record\n");
                break;
            case TStreamPiece::TKind::TooLong:
                Say("ignored a record longer than any symbol holds\n");
                break;
            case TStreamPiece::TKind::Incomplete:
                Say("ignored a record cut short (" + std::to_string(piece.Bytes.size()) +
                    " bytes): scan the document again\n");
                break;
            }
        }
    };
    std::string gone;
    try {
        for (;;) {
            // Rebuilt on every pass because poll overwrites revents.
            pollfd waits[2] = {{port, POLLIN, 0}, {pipe[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;
                gone = std::strerror(errno);
                break;
            }
            // A signal is checked before the port, so bytes still waiting on the device are not
            // read; what the stream already holds is still flushed.
            if (waits[1].revents) break; // SIGINT or SIGTERM: the end asked for
            char buffer[4096];
            const ssize_t got = ::read(port, buffer, sizeof buffer);
            if (got > 0) {
                handle(stream.Add(std::string_view(buffer, static_cast<size_t>(got))));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                gone = got == 0 ? "the device was closed" : std::strerror(errno);
                break;
            }
        }
        // Flushes what the stream still holds, perhaps as an Incomplete piece, both after a signal
        // and after the device went away.
        handle(stream.Finish());
    } catch (...) {
        ::close(port);
        throw;
    }
    ::close(port);
    // The failure is thrown only after Finish, so everything received before it has already been
    // registered.
    if (!gone.empty()) {
        throw CliError(ExitCode::Failure, "The scanner \"" + shown + "\" went away (" + gone +
                                              "); every record it sent before was registered.");
    }
    Say("Stopped listening to the scanner \"" + shown + "\".\n");
}

#endif
