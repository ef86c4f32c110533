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

std::string BatchReportCsv(const std::vector<TBatchRowResult>& results) {
    std::string csv = "\xEF\xBB\xBFrow,barcode number,status,files,message\r\n";
    for (const TBatchRowResult& result : results) {
        std::string files;
        for (const std::string& file : result.Files)
            files += (files.empty() ? "" : "; ") + file;
        csv += std::to_string(result.Row) + "," + CsvCell(result.BarcodeNumber) + "," +
               std::string(BatchStatusName(result.Status)) + "," + CsvCell(files) + "," +
               CsvCell(result.Message) + "\r\n";
    }
    return csv;
}
