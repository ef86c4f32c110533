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
    return {};
}

std::string BatchReportHeader() {
    return "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n";
}

std::string BatchReportLine(const TBatchRowResult& result) {
    std::string files;
    for (const std::string& file : result.Files)
        files += (files.empty() ? "" : "; ") + file;
    return std::to_string(result.Row) + "," + CsvCell(result.BarcodeNumber) + "," +
           std::string(BatchStatusName(result.Status)) + "," + CsvCell(files) + "," +
           CsvCell(result.Message) + "\r\n";
}

std::string BatchReportCsv(const std::vector<TBatchRowResult>& results) {
    std::string csv = BatchReportHeader();
    for (const TBatchRowResult& result : results)
        csv += BatchReportLine(result);
    return csv;
}
