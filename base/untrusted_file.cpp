/*
 * Reads a file or an open stream whole into a string, stopping one byte past a limit, and reports
 * each reason it could not as a TUntrustedFileFault or, from the throwing readers, as a
 * TFileError. TryReadUntrustedFile checks the path's status (a folder, a size already over the
 * limit). It then opens the path, on POSIX through TryOpenUntrustedFile, which judges the opened
 * descriptor, and hands the stream to ReadWithin. ReadUntrustedFile and ReadUntrustedStream share
 * ReadWithin, and Throw words a fault after the caller's kind.
 */
#include "untrusted_file.h"

#include "file_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using EWhat = TUntrustedFileFault::EWhat;

// Reads the stream to its end into `bytes`, or stops one byte past the limit.
std::optional<TUntrustedFileFault> ReadWithin(std::FILE* stream, size_t limit, size_t expected,
                                              std::string& bytes) {
    // The extra byte is the one that shows the limit was passed.
    bytes.reserve(std::min(expected, limit) + 1);
    char buffer[size_t{64} << 10];
    for (;;) {
        // The total asked for never exceeds limit + 1: with limit 100 and 60 bytes held, want is
        // 41, so a growing file is caught one byte past the limit.
        const size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const size_t got = std::fread(buffer, 1, want, stream);
        bytes.append(buffer, got);
        if (bytes.size() > limit) return TUntrustedFileFault{EWhat::TooLarge, 0, std::nullopt};
        if (got < want) break;
    }
    // A stream error ends the read as CannotRead, whatever bytes were gathered.
    if (std::ferror(stream)) return TUntrustedFileFault{EWhat::CannotRead, errno, std::nullopt};
    return std::nullopt;
}

[[noreturn]] void Throw(const TUntrustedFileFault& fault, size_t limit, std::string_view kind) {
    if (fault.What == EWhat::Folder) throw TFileError(kind, "is a folder, not a file.");
    if (fault.What == EWhat::NotRegular)
        throw TFileError(kind, "is not a regular file (a FIFO, a device or a socket).");
    if (fault.What == EWhat::TooLarge) {
        // Size is set only when the size was known before reading; a file found too large while
        // reading gives just the limit.
        std::string predicate = "is larger than the limit of " + ByteSizeText(limit);
        if (fault.Size) predicate += ": it holds " + std::to_string(*fault.Size) + " bytes";
        throw TFileError(kind, predicate + ".");
    }
    const std::string_view predicate =
        fault.What == EWhat::CannotOpen ? "cannot be opened" : "cannot be read";
    throw TFileError(kind, std::string(predicate) + ": " + std::strerror(fault.Error) + ".");
}

} // namespace

std::variant<std::string, TUntrustedFileFault>
TryReadUntrustedFile(const std::filesystem::path& path, size_t limit) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A status error is not reported here; the open below reports it.
    if (std::filesystem::is_directory(status))
        return TUntrustedFileFault{EWhat::Folder, 0, std::nullopt};
    size_t size = 0;
    if (std::filesystem::is_regular_file(status)) {
        const uintmax_t fileSize = std::filesystem::file_size(path, error);
        // A regular file already over the limit is refused unread; an unknown size leaves the hint
        // at 0, and ReadWithin still enforces the limit.
        if (!error && fileSize > limit) return TUntrustedFileFault{EWhat::TooLarge, 0, fileSize};
        if (!error) size = static_cast<size_t>(fileSize);
    }
#ifdef _WIN32
    // Only a missing path goes on to the open, which reports it as CannotOpen; anything present
    // but not a regular file is refused.
    if (status.type() != std::filesystem::file_type::not_found && !is_regular_file(status))
        return TUntrustedFileFault{EWhat::NotRegular, 0, std::nullopt};
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
    if (!opened) return TUntrustedFileFault{EWhat::CannotOpen, errno, std::nullopt};
#else
    // Judged again by the opened descriptor, so a file swapped after the status check is still
    // caught.
    const std::variant<int, TUntrustedFileFault> openedFd = TryOpenUntrustedFile(path, limit);
    if (const auto* fault = std::get_if<TUntrustedFileFault>(&openedFd)) return *fault;
    const int fd = std::get<int>(openedFd);
    std::FILE* opened = ::fdopen(fd, "rb");
    if (!opened) {
        // Saved before close can change errno.
        const int openError = errno;
        ::close(fd);
        return TUntrustedFileFault{EWhat::CannotOpen, openError, std::nullopt};
    }
#endif
    // fclose closes the descriptor too, on every return below.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(opened, &std::fclose);
    std::string bytes;
    if (std::optional<TUntrustedFileFault> fault = ReadWithin(file.get(), limit, size, bytes))
        return *fault;
    return bytes;
}

#ifndef _WIN32
std::variant<int, TUntrustedFileFault> TryOpenUntrustedFile(const std::filesystem::path& path,
                                                            uintmax_t limit) {
    // Opened without waiting (a FIFO would block until a writer comes) and
    // judged by what was opened, not by the name, which may change between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return TUntrustedFileFault{EWhat::CannotOpen, errno, std::nullopt};
    // Zero-initialised, so a failed fstat makes S_ISDIR false and the fault NotRegular.
    struct stat openedStatus {};
    if (::fstat(fd, &openedStatus) != 0 || !S_ISREG(openedStatus.st_mode)) {
        const bool folder = S_ISDIR(openedStatus.st_mode);
        ::close(fd);
        return TUntrustedFileFault{folder ? EWhat::Folder : EWhat::NotRegular, 0, std::nullopt};
    }
    if (static_cast<uintmax_t>(openedStatus.st_size) > limit) {
        ::close(fd);
        return TUntrustedFileFault{EWhat::TooLarge, 0,
                                   static_cast<uintmax_t>(openedStatus.st_size)};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Blocking is restored for the caller's reads once the file is known to be regular.
    return fd;
}
#endif

std::string ReadUntrustedFile(const std::filesystem::path& path, size_t limit,
                              std::string_view kind) {
    std::variant<std::string, TUntrustedFileFault> read = TryReadUntrustedFile(path, limit);
    if (const auto* fault = std::get_if<TUntrustedFileFault>(&read)) Throw(*fault, limit, kind);
    return std::move(std::get<std::string>(read));
}

std::string ReadUntrustedStream(std::FILE* stream, size_t limit, std::string_view kind,
                                size_t expected) {
    std::string bytes;
    // A stream has no status to check, so only TooLarge and CannotRead can arise.
    if (const std::optional<TUntrustedFileFault> fault = ReadWithin(stream, limit, expected, bytes))
        Throw(*fault, limit, kind);
    return bytes;
}

std::string QuotedPath(const std::filesystem::path& path) {
    // u8string gives the path's characters as UTF-8 whatever the platform's narrow encoding.
    const std::u8string text = path.u8string();
    return "\"" + std::string(text.begin(), text.end()) + "\"";
}
