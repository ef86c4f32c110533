// What a batch wrote and what not, row by row, as a CSV file that a
// spreadsheet opens: row, barcode number, status, files, message.
#pragma once

#include "batch_run.h"

#include <string>
#include <vector>

// "written", "failed" or "cancelled".
std::string_view BatchStatusName(TBatchStatus status);

// UTF-8 with a byte order mark (Excel and WPS open it as such), CR LF rows;
// a row's files joined by "; ".
std::string BatchReportCsv(const std::vector<TBatchRowResult>& results);

// The same in parts, for a report written as the rows are done: the byte
// order mark and the header line, and a row's line.
std::string BatchReportHeader();
std::string BatchReportLine(const TBatchRowResult& result);
