/*
 * Builds the batch report as CSV text: BatchReportCsv is the header followed by one
 * BatchReportLine for each row, so a report written line by line matches the whole one.
 */
#include "batch_report.h"

#include "csv_cell.h"

std::string_view BatchStatusName(TBatchStatus status) {
    switch (status) {
    case TBatchStatus::Written:
        return "written";
    case TBatchStatus::Failed:
        return "failed";
    case TBatchStatus::Cancelled:
        return "cancelled";
    }
    // Reached only for a value outside the enum, giving an empty name.
    return {};
}

const TBatchReportWording& EnglishBatchReport() {
    static const TBatchReportWording wording{
        {"row", "barcode number", "status", "files", "message"},
        {"written", "failed", "cancelled"},
        [](const TBatchRowResult& result) { return result.Message; }};
    return wording;
}

std::string BatchReportHeader(const TBatchReportWording& wording) {
    // The UTF-8 byte order mark; its three bytes also tell the first cell, which takes no comma,
    // from the rest.
    std::string header = "\xEF\xBB\xBF";
    for (const std::string& cell : wording.Header)
        header += (header.size() == 3 ? "" : ",") + CsvCell(cell);
    return header + "\r\n";
}

std::string BatchReportLine(const TBatchRowResult& result, const TBatchReportWording& wording) {
    std::string files;
    for (const std::string& file : result.Files)
        files += (files.empty() ? "" : "; ") + file;
    // The status's enum value indexes Statuses, so Statuses must follow Written, Failed,
    // Cancelled.
    return std::to_string(result.Row) + "," + CsvCell(result.BarcodeNumber) + "," +
           CsvCell(wording.Statuses[static_cast<size_t>(result.Status)]) + "," + CsvCell(files) +
           "," + CsvCell(wording.Message(result)) + "\r\n";
}

std::string BatchReportCsv(const std::vector<TBatchRowResult>& results,
                           const TBatchReportWording& wording) {
    std::string csv = BatchReportHeader(wording);
    for (const TBatchRowResult& result : results)
        csv += BatchReportLine(result, wording);
    return csv;
}
