/*
 * Writes a batch report as its rows are done into a new "(incomplete)" file beside the report,
 * then writes the whole report at its own name. The constructor creates the incomplete file and
 * writes the header, Add appends each row's line, flushed at once, and Finish writes the final
 * report from all results. If Finish cannot write it, the incomplete file is kept and the error
 * says how many rows it holds; otherwise the destructor removes it.
 */
#include "batch_report_file.h"

#include "batch_report.h"
#include "exception.h"
#include "file_output.h"
#include "untrusted_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Names tried for the incomplete file before giving up.
constexpr int MaxIncompleteNames = 100;

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Name(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// Made new, never replacing a file: "report (incomplete).csv", then
// "report (incomplete 2).csv" and so on.
std::FILE* CreateNew(const fs::path& path) {
#ifdef _WIN32
    // The "x" mode fails with EEXIST when the name exists, so no file is overwritten.
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

} // namespace

TBatchReportFile::TBatchReportFile(fs::path path, bool replace)
    : FPath(std::move(path)), FReplace(replace) {
    std::error_code error;
    if (fs::is_directory(fs::status(FPath, error)))
        throw Exception("Cannot write the report " + QuotedPath(FPath) + ": it is a folder.");
    const std::string stem = Utf8Name(FPath.stem());
    const std::string extension = Utf8Name(FPath.extension());
    int reason = 0;
    // Only EEXIST moves on to the next name; the third attempt tries "report (incomplete 3).csv".
    for (int attempt = 1; attempt <= MaxIncompleteNames && FFile == nullptr; ++attempt) {
        const std::string copy = attempt == 1 ? "" : " " + std::to_string(attempt);
        FIncomplete =
            FPath.parent_path() / Utf8Path(stem + " (incomplete" + copy + ")" + extension);
        FFile = CreateNew(FIncomplete);
        reason = FFile == nullptr ? errno : 0;
        if (reason != EEXIST) break;
    }
    if (FFile == nullptr)
        throw Exception("Cannot write the report " + QuotedPath(FPath) + ": " +
                        (reason == EEXIST ? std::string("no free name for its incomplete copy")
                                          : std::strerror(reason)) +
                        ".");
    // A failed header leaves FFile null, so later lines are not written.
    WriteLine(BatchReportHeader());
}

TBatchReportFile::~TBatchReportFile() {
    if (FFile != nullptr) std::fclose(FFile);
    std::error_code ignored;
    // FKept is set only when Finish could not write the final report.
    if (!FKept) fs::remove(FIncomplete, ignored);
}

void TBatchReportFile::Add(const TBatchRowResult& result) {
    // A line not written is not counted, so FRows and FLastRow describe what the file holds.
    if (!WriteLine(BatchReportLine(result))) return;
    ++FRows;
    FLastRow = result.Row;
}

bool TBatchReportFile::WriteLine(const std::string& line) {
    if (FFile == nullptr) return false;
    // Each line reaches the file at once: a killed run keeps the rows done.
    if (std::fwrite(line.data(), 1, line.size(), FFile) != line.size() || std::fflush(FFile) != 0) {
        // Of a line the disk took in part, nothing is kept.
        std::fclose(FFile);
        FFile = nullptr;
        std::error_code ignored;
        // The file is cut back to the lines written whole, leaving complete rows only.
        fs::resize_file(FIncomplete, FWholeBytes, ignored);
        return false;
    }
    FWholeBytes += line.size();
    return true;
}

void TBatchReportFile::Finish(const std::vector<TBatchRowResult>& results) {
    std::string reason;
    try {
        const std::string csv = BatchReportCsv(results);
        if (FReplace)
            WriteFileWhole(FPath, csv, "the report");
        else if (!WriteFileIfAbsent(FPath, csv, "the report"))
            reason = "Cannot write the report " + QuotedPath(FPath) +
                     ": a file of its name appeared during the batch and was not replaced.";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (FFile != nullptr) std::fclose(FFile);
    FFile = nullptr;
    if (reason.empty()) return;
    FKept = true;
    // With 10 results and 4 rows written, the message names the last row written; 10 of 10 calls
    // the copy whole, and 0 says it holds none.
    const std::string kept =
        FRows == results.size() ? " The whole report is in " + QuotedPath(FIncomplete) + "."
        : FRows == 0            ? " " + QuotedPath(FIncomplete) + " holds no row of it."
                     : " The report's rows up to row " + std::to_string(FLastRow) + " are in " +
                           QuotedPath(FIncomplete) + ".";
    throw Exception(reason + kept);
}
