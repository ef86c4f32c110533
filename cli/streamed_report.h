// A report written as it grows, so that a run that is killed keeps what it
// had found: to standard output piece by piece, or to a file that takes its
// name only whole, at the end, while the pieces so far are kept beside it as
// "name (incomplete).ext" (removed once the report is in place).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class TStreamedReport {
public:
    // Standard output for an empty path or "-". Throws Exception before
    // anything is read when the file cannot be written there: its path is a
    // folder, or its incomplete copy cannot be made.
    explicit TStreamedReport(std::string_view path);
    // Removes the incomplete copy once the report is in place; keeps it
    // otherwise.
    ~TStreamedReport();
    TStreamedReport(const TStreamedReport&) = delete;
    TStreamedReport& operator=(const TStreamedReport&) = delete;

    // Throws CliError when standard output cannot be written; a file whose
    // incomplete copy cannot take more (a full disk) keeps what it took.
    void Add(std::string_view piece);

    // Puts the report whole under its name. Throws Exception when it
    // cannot, naming where the incomplete copy is.
    void Finish();

private:
    std::filesystem::path FPath; // empty: standard output
    std::filesystem::path FIncomplete;
    std::FILE* FFile = nullptr;
    std::string FWhole;
    bool FPlaced = false;
};
