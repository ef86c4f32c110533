/*
 * Reads the document's file whole, refusing a folder, a file that cannot be opened or read, or one
 * above the limit, each as a TFileError about "document" for the caller to name with
 * StampInputName. The size from the file system only refuses early; the read loop enforces the
 * limit itself.
 */
#include "stamp_input.h"

#include "file_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

std::string StampInputName(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return "\"" + std::string(text.begin(), text.end()) + "\"";
}

std::string ReadStampInput(const std::filesystem::path& path, size_t limit) {
    const auto refuse = [&](const std::string& predicate) {
        return TFileError("document", predicate);
    };
    std::error_code error;
    // With the error_code overloads, a status or size that cannot be found skips these checks, and
    // fopen then reports the failure.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw refuse("is a folder, not a file.");
    if (std::filesystem::is_regular_file(status)) {
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > limit) {
            throw refuse("is larger than the limit of " + ByteSizeText(limit) + ": it holds " +
                         std::to_string(size) + " bytes.");
        }
    }
#ifdef _WIN32
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    if (!opened) throw refuse(std::string("cannot be opened: ") + std::strerror(errno) + ".");
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(opened, &std::fclose);
    // At most one byte past the limit, whatever the file does meanwhile.
    std::string bytes;
    char buffer[size_t{64} << 10];
    for (;;) {
        // Asks for at most limit + 1 bytes in all: with limit 10 and 10 bytes held, want is 1, and
        // that one byte more proves the file too large.
        const size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const size_t got = std::fread(buffer, 1, want, file.get());
        bytes.append(buffer, got);
        if (bytes.size() > limit)
            throw refuse("is larger than the limit of " + ByteSizeText(limit) + ".");
        // A short read ends the loop at end of file or on error; ferror below tells them apart.
        if (got < want) break;
    }
    if (std::ferror(file.get()))
        throw refuse(std::string("cannot be read: ") + std::strerror(errno) + ".");
    return bytes;
}
