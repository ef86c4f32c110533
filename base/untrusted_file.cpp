#include "untrusted_file.h"

#include "file_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

[[noreturn]] void ThrowSystem(std::string_view kind, std::string_view predicate, int error) {
    throw TFileError(kind, std::string(predicate) + ": " + std::strerror(error) + ".");
}

} // namespace

std::string ReadUntrustedStream(std::FILE* stream, size_t limit, std::string_view kind,
                                size_t expected) {
    std::string bytes;
    bytes.reserve(std::min(expected, limit) + 1);
    char buffer[size_t{64} << 10];
    for (;;) {
        const size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const size_t got = std::fread(buffer, 1, want, stream);
        bytes.append(buffer, got);
        if (bytes.size() > limit)
            throw TFileError(kind, "is larger than the limit of " + ByteSizeText(limit) + ".");
        if (got < want) break;
    }
    if (std::ferror(stream)) ThrowSystem(kind, "cannot be read", errno);
    return bytes;
}

std::string ReadUntrustedFile(const std::filesystem::path& path, size_t limit,
                              std::string_view kind) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw TFileError(kind, "is a folder, not a file.");
    size_t size = 0;
    if (std::filesystem::is_regular_file(status)) {
        const uintmax_t fileSize = std::filesystem::file_size(path, error);
        if (!error && fileSize > limit) {
            throw TFileError(kind, "is larger than the limit of " + ByteSizeText(limit) +
                                       ": it holds " + std::to_string(fileSize) + " bytes.");
        }
        if (!error) size = static_cast<size_t>(fileSize);
    }
#ifdef _WIN32
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    if (!opened) ThrowSystem(kind, "cannot be opened", errno);
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(opened, &std::fclose);
    return ReadUntrustedStream(file.get(), limit, kind, size);
}

std::string QuotedPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return "\"" + std::string(text.begin(), text.end()) + "\"";
}
