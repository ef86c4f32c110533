/*
 * Writes a report either straight to standard output, piece by piece, or for a named file to a new
 * "(incomplete)" copy beside it. Each piece is flushed to that copy as it comes and is also kept
 * whole in memory. Finish then writes the kept text under the real name in one go and marks it
 * placed. The destructor removes the copy only after that, so a run that never reaches Finish
 * keeps it. Calls go: constructor, Add any number of times, then Finish.
 */
#include "streamed_report.h"

#include "cli_error.h"
#include "file_output.h"
#include "untrusted_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Names tried for the incomplete copy: "report (incomplete).json", then
// "report (incomplete 2).json" and so on, never replacing a file.
constexpr int MaxIncompleteNames = 100;

// The "x" mode fails with EEXIST when the name exists, which moves the name loop on; "e" sets
// close-on-exec.
std::FILE* CreateNew(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    // Not handed on to the page readers this program starts.
    return std::fopen(path.c_str(), "wbxe");
#endif
}

// Going through std::u8string makes the path read the bytes as UTF-8, whatever the platform's
// narrow encoding.
fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

TStreamedReport::TStreamedReport(std::string_view path) {
    // An empty path or "-" leaves FPath empty, which Add and Finish take to mean standard output.
    if (path.empty() || path == "-") return;
    FPath = Utf8Path(std::string(path));
    std::error_code error;
    // The error_code form means a path that cannot be checked is not taken for a folder.
    if (fs::is_directory(FPath, error))
        throw Exception("Cannot write " + QuotedPath(FPath) + ": it is a folder.");
    const std::string stem = Utf8(FPath.stem());
    const std::string extension = Utf8(FPath.extension());
    int reason = 0;
    // For "out/report.json" this tries "out/report (incomplete).json", then "out/report
    // (incomplete 2).json" and so on up to 100, stopping at the first error other than EEXIST.
    for (int attempt = 1; attempt <= MaxIncompleteNames && !FFile; ++attempt) {
        const std::string copy = attempt == 1 ? "" : " " + std::to_string(attempt);
        FIncomplete =
            FPath.parent_path() / Utf8Path(stem + " (incomplete" + copy + ")" + extension);
        FFile = CreateNew(FIncomplete);
        reason = errno;
        if (!FFile && reason != EEXIST) break;
    }
    if (!FFile)
        throw Exception("Cannot write " + QuotedPath(FPath) + ": " +
                        (reason == EEXIST ? std::string("no free name for its incomplete copy")
                                          : "its incomplete copy " + QuotedPath(FIncomplete) +
                                                " cannot be made: " + std::strerror(reason)) +
                        ".");
}

TStreamedReport::~TStreamedReport() {
    if (FFile) std::fclose(FFile);
    std::error_code ignored;
    if (FPlaced) fs::remove(FIncomplete, ignored);
}

void TStreamedReport::Add(std::string_view piece) {
    if (FPath.empty()) {
        if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size() ||
            std::fflush(stdout) != 0)
            throw CliError(ExitCode::Failure, std::string("Cannot write to standard output: ") +
                                                  std::strerror(errno) + ".");
        return;
    }
    // The piece is kept even when the copy fails, so Finish can still write the whole report.
    FWhole += piece;
    // Handed to the system at once: a killed run loses none of it.
    if (FFile && (std::fwrite(piece.data(), 1, piece.size(), FFile) != piece.size() ||
                  std::fflush(FFile) != 0)) {
        // After a failed write the copy is closed and dropped; later pieces go only to memory.
        std::fclose(FFile);
        FFile = nullptr;
    }
}

void TStreamedReport::Finish() {
    if (FPath.empty()) return;
    if (FFile) {
        std::fclose(FFile);
        FFile = nullptr;
    }
    try {
        WriteFileWhole(FPath, FWhole);
    } catch (const Exception& error) {
        throw Exception(std::string(error.what()) + " What was read is in " +
                        QuotedPath(FIncomplete) + ".");
    }
    // Set only when the write succeeded, so a failed Finish keeps the incomplete copy for the
    // user.
    FPlaced = true;
}
