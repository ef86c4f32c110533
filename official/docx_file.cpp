#include "docx_file.h"

#include "file_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

constexpr std::string_view Kind = "document";

[[noreturn]] void ThrowSystem(std::string_view predicate, int error) {
    throw TFileError(Kind, std::string(predicate) + ": " + std::strerror(error) + ".");
}

// At most `limit` + 1 bytes, so that a file that grows while it is read
// cannot take more than one byte past the limit.
std::string ReadWithin(const std::filesystem::path& path, size_t limit) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw TFileError(Kind, "is a folder, not a file.");
    if (std::filesystem::is_regular_file(status)) {
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > limit) {
            throw TFileError(Kind, "is larger than the limit of " + ByteSizeText(limit) +
                                       ": it holds " + std::to_string(size) + " bytes.");
        }
    }
#ifdef _WIN32
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    if (!opened) ThrowSystem("cannot be opened", errno);
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(opened, &std::fclose);
    std::string bytes;
    char buffer[size_t{64} << 10];
    for (;;) {
        const size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const size_t got = std::fread(buffer, 1, want, file.get());
        bytes.append(buffer, got);
        if (bytes.size() > limit)
            throw TFileError(Kind, "is larger than the limit of " + ByteSizeText(limit) + ".");
        if (got < want) break;
    }
    if (std::ferror(file.get())) ThrowSystem("cannot be read", errno);
    return bytes;
}

} // namespace

std::string DocxPathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<TDocxParagraph> ReadDocxFile(const std::filesystem::path& path,
                                         const TDocxLimits& limits) {
    try {
        return ReadDocxParagraphs(ReadWithin(path, limits.MaxFileBytes), limits);
    } catch (const TFileError& error) {
        throw error.Named("\"" + DocxPathText(path) + "\"");
    }
}
