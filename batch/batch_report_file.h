// The report of a batch written to its file, kept whatever happens: its rows
// go to a file beside it as the rows are done ("report (incomplete).csv"),
// so that a run that is killed or fills the disk still records what it
// wrote; the report takes its own name, complete, only at the end.
#pragma once

#include "batch_run.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class TBatchReportFile {
public:
    // Before any row. Throws Exception when the report cannot be written
    // there: its path is a folder, its folder is missing or cannot be
    // written to. replace: whether a file of the report's name is replaced.
    TBatchReportFile(std::filesystem::path path, bool replace);
    // Removes the incomplete file unless Finish kept it.
    ~TBatchReportFile();
    TBatchReportFile(const TBatchReportFile&) = delete;
    TBatchReportFile& operator=(const TBatchReportFile&) = delete;

    // A row done, in the table's order. A row that cannot be written (a
    // full disk) ends the incomplete file after the rows before it.
    void Add(const TBatchRowResult& result);

    // Writes the report whole under its name, from all the results, and
    // removes the incomplete file. When it cannot, keeps the incomplete file
    // and throws Exception saying why and where what was written is.
    void Finish(const std::vector<TBatchRowResult>& results);

private:
    // Appends a whole line; false once the file could not take one.
    bool WriteLine(const std::string& line);

    std::filesystem::path FPath;
    bool FReplace;
    std::filesystem::path FIncomplete;
    std::FILE* FFile = nullptr;
    uintmax_t FWholeBytes = 0; // of whole lines in the incomplete file
    size_t FRows = 0;          // whole lines after the header
    size_t FLastRow = 0;       // the table's number of the last of them
    bool FKept = false;
};
