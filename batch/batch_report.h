// What a batch wrote and what not, row by row, as a CSV file that a
// spreadsheet opens: row, barcode number, status, files, message.
#pragma once

#include "batch_run.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// "written", "failed" or "cancelled".
std::string_view BatchStatusName(TBatchStatus status);

// The words of a report: its header's cells, the statuses and the rows'
// messages. The command line's are English, for scripts; the batch window
// words its own for the clerk.
struct TBatchReportWording {
    std::array<std::string, 5> Header;
    // Written, Failed, Cancelled.
    std::array<std::string, 3> Statuses;
    std::function<std::string(const TBatchRowResult& result)> Message;
};
const TBatchReportWording& EnglishBatchReport();

// UTF-8 with a byte order mark (Excel and WPS open it as such), CR LF rows;
// a row's files joined by "; ".
std::string BatchReportCsv(const std::vector<TBatchRowResult>& results,
                           const TBatchReportWording& wording = EnglishBatchReport());

// The same in parts, for a report written as the rows are done: the byte
// order mark and the header line, and a row's line.
std::string BatchReportHeader(const TBatchReportWording& wording = EnglishBatchReport());
std::string BatchReportLine(const TBatchRowResult& result,
                            const TBatchReportWording& wording = EnglishBatchReport());
