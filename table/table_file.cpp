// A table file by its content, read whole within the limit first; the
// readers' messages get the file's name here.
#include "table_file.h"

#include "file_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr std::string_view ZipSignature = "PK\x03\x04";
// Compound files: Excel 97-2003 workbooks, and .xlsx files with a password.
constexpr std::string_view CompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void ThrowSystem(std::string_view predicate, int error) {
    throw TFileError("table", std::string(predicate) + ": " + std::strerror(error) + ".");
}

[[noreturn]] void ThrowTooLarge(size_t limit) {
    throw TFileError("table", "is larger than the limit of " + ByteSizeText(limit) + ".");
}

// At most `limit` + 1 bytes, so that a file that grew, or a stream, cannot
// take more than one byte past the limit.
std::string ReadAll(std::FILE* file, size_t limit, size_t expected) {
    std::string bytes;
    bytes.reserve(std::min(expected, limit) + 1);
    char buffer[size_t{64} << 10];
    for (;;) {
        const size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const size_t got = std::fread(buffer, 1, want, file);
        bytes.append(buffer, got);
        if (bytes.size() > limit) ThrowTooLarge(limit);
        if (got < want) break;
    }
    if (std::ferror(file)) ThrowSystem("cannot be read", errno);
    return bytes;
}

std::string ReadStandardInput(size_t limit) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return ReadAll(stdin, limit, 0);
}

std::string ReadFile(const std::filesystem::path& path, size_t limit) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        throw TFileError("table", "is a folder, not a file.");
    size_t size = 0;
    if (std::filesystem::is_regular_file(status)) {
        const uintmax_t fileSize = std::filesystem::file_size(path, error);
        if (!error && fileSize > limit) {
            throw TFileError("table", "is larger than the limit of " + ByteSizeText(limit) +
                                           ": it holds " + std::to_string(fileSize) + " bytes.");
        }
        if (!error) size = static_cast<size_t>(fileSize);
    }
#ifdef _WIN32
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    if (!opened) ThrowSystem("cannot be opened", errno);
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(opened, &std::fclose);
    return ReadAll(file.get(), limit, size);
}

TTable ReadBytes(std::string_view bytes, TTextEncoding encoding, const TTableLimits& limits) {
    if (bytes.starts_with(ZipSignature)) return ReadXlsx(bytes, limits);
    if (bytes.starts_with(CompoundFileSignature)) {
        throw TFileError("table", "is an Excel 97-2003 workbook (.xls) or a workbook with a "
                                   "password, which cannot be read: save it without a password "
                                   "as an .xlsx workbook or as CSV.");
    }
    return ReadCsv(bytes, encoding, limits);
}

} // namespace

TTable ReadTableFile(const std::filesystem::path& path, TTextEncoding encoding,
                     const TTableLimits& limits) {
    const bool standardInput = path == "-";
    try {
        if (standardInput) return ReadCsv(ReadStandardInput(limits.MaxFileBytes), encoding, limits);
        return ReadBytes(ReadFile(path, limits.MaxFileBytes), encoding, limits);
    } catch (const TFileError& error) {
        throw error.Named(standardInput ? "from standard input" : "\"" + PathText(path) + "\"");
    }
}
