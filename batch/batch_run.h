// A table of documents turned into files, a row at a time: for every row the
// export's document and the symbol's pictures, each symbol read back before
// it is written. A bad row is reported with the window's message and leaves
// nothing behind; the other rows go on. Rows are worked on several threads,
// and what is written does not depend on how many.
#pragma once

#include "field_warnings.h"
#include "table_file.h"

#include <atomic>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TBatchFormat { Docx, Png, Svg, Pbm };

// "docx", "png", "svg", "pbm": the option's value and the file's extension.
std::string_view BatchFormatName(TBatchFormat format);

struct TBatchOptions {
    std::filesystem::path OutputFolder;
    std::vector<TBatchFormat> Formats{TBatchFormat::Docx};
    // Replace files of the same name; otherwise such a row is not written.
    bool Overwrite = false;
    unsigned Threads = 0; // 0: one a core
    // The day the start values' dates are taken from.
    std::time_t Now = 0;
    // Where the documents' column's relative paths start: the table's folder.
    // A path leading out of it is the row's error.
    std::filesystem::path DocumentFolder;
    // Columns whose header names no field are left out instead of refusing the table.
    bool IgnoreUnknownColumns = false;
    // The table's file, which no row's file may replace (empty: none).
    std::filesystem::path Table;
};

enum class TBatchStatus { Written, Failed, Cancelled };

struct TBatchRowResult {
    size_t Row = 0;            // as the spreadsheet numbers it
    std::string BarcodeNumber; // UTF-8, as the table gives it
    TBatchStatus Status = TBatchStatus::Failed;
    std::vector<std::string> Files; // names in the output folder, once all are written
    std::string Message; // why the row was not written, or what a written row warns of
    std::string Record;  // of a written row: its symbol's record, for the register
    // The message for those who word it themselves: the row's error, and what a written
    // row's fields hold that a receiving office would not read back as meant.
    std::exception_ptr Error;
    std::vector<TFieldWarning> Warnings;
};

// Called after every row with the rows done and the rows in all, from
// whichever thread finished it, one call at a time.
using TBatchProgress = std::function<void(size_t done, size_t total)>;

// Called with every row's result in the table's row order, as soon as the
// rows before it are done too, one call at a time.
using TBatchRowDone = std::function<void(const TBatchRowResult& result)>;

// Makes the folder if missing; throws Exception when it cannot.
void MakeBatchOutputFolder(const std::filesystem::path& folder);

// The results in the table's row order, every written file on the disk.
// Throws Exception before any row when the header names no field or the
// output folder cannot be made, and after them when the files cannot be
// flushed to the disk. Once `cancel` is set, rows not yet begun end as
// Cancelled.
std::vector<TBatchRowResult> RunBatch(const TTable& table, const TBatchOptions& options,
                                      const TBatchProgress& progress = {},
                                      const std::atomic<bool>* cancel = nullptr,
                                      const TBatchRowDone& rowDone = {});
