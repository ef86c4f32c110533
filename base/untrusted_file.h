// A file from outside read whole, never more than one byte past a limit, so
// that neither a huge file nor one that grows while it is read can exhaust
// the memory. Errors are TFileError of the kind given ("table", "document"),
// for the caller to name the file; a reader with messages of its own words
// the fault itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Why a file was not read whole.
struct TUntrustedFileFault {
    // NotRegular: a FIFO, a device or a socket, which may block or never end.
    enum class EWhat { Folder, NotRegular, TooLarge, CannotOpen, CannotRead };
    EWhat What = EWhat::CannotRead;
    int Error = 0;                 // errno, for CannotOpen and CannotRead
    std::optional<uintmax_t> Size; // TooLarge found before reading: the file's size
};

// The file's bytes, or why it was not read: a folder, not a regular file,
// more than `limit` bytes, or a file that cannot be opened or read.
std::variant<std::string, TUntrustedFileFault>
TryReadUntrustedFile(const std::filesystem::path& path, size_t limit);

#ifndef _WIN32
// The file opened read-only (close-on-exec) for a reader of its own, checked
// as TryReadUntrustedFile checks it but not read; the caller closes it.
std::variant<int, TUntrustedFileFault> TryOpenUntrustedFile(const std::filesystem::path& path,
                                                            uintmax_t limit);
#endif

// Throws TFileError when the file is a folder or not a regular file, cannot
// be opened or read, or holds more than `limit` bytes.
std::string ReadUntrustedFile(const std::filesystem::path& path, size_t limit,
                              std::string_view kind);

// The same for a stream already open (standard input); `expected` is a size
// hint.
std::string ReadUntrustedStream(std::FILE* stream, size_t limit, std::string_view kind,
                                size_t expected = 0);

// The path as UTF-8 in quotes, as errors name a file.
std::string QuotedPath(const std::filesystem::path& path);
