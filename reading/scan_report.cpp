/*
 * Turns scanned symbols into reports in three formats. Each report is a head, one entry a symbol
 * and a tail, and WholeReport joins them just as a caller writing piece by piece would, so both
 * give the same bytes. Field values come through DocumentFieldInfos, whose order sets the order of
 * fields in every format, and a field not read shows as null, an empty cell or "(not read)".
 */
#include "scan_report.h"

#include "json_text.h"

#include "csv_cell.h"
#include "eci_content.h"
#include "hex_text.h"
#include "unicode_text.h"

#include <cstdio>
#include <utility>

namespace {

std::string Joined(const std::vector<std::string>& lines, std::string_view separator) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return text;
}

} // namespace

TScannedSymbol ScannedSymbol(std::string file, int page, std::string record) {
    TScannedSymbol symbol{std::move(file), page, std::move(record), {}, {}};
    // Parsed from the moved-in copy, since the argument is no longer usable.
    symbol.Parsed = ParseDocumentRecord(symbol.Record);
    return symbol;
}

TScannedSymbol ScannedSymbol(std::string file, int page, const TFoundSymbol& found) {
    // Without the ECI protocol the found bytes are the record as they stand.
    if (!found.EciProtocol) return ScannedSymbol(std::move(file), page, found.Bytes);
    TEciContent content = ContentOfEciProtocol(found.Bytes);
    TScannedSymbol symbol = ScannedSymbol(std::move(file), page, std::move(content.Record));
    symbol.Ecis = std::move(content.Ecis);
    std::vector<std::string>& problems = symbol.Parsed.Problems;
    // Problems from converting the declared character sets come before those of parsing the
    // record.
    problems.insert(problems.begin(), content.Problems.begin(), content.Problems.end());
    return symbol;
}

std::string FieldText(const TScannedSymbol& symbol, size_t field) {
    // Each table entry holds a pointer to its member of the parsed fields, so one field index
    // picks both the value here and its name or label in the reports.
    return RecordText(symbol.Parsed.Fields.*DocumentFieldInfos[field].Member);
}

namespace {

std::string JsonEntry(const TScannedSymbol& symbol, bool first) {
    // Each entry begins its own line, after a comma unless it is the first, so the array has no
    // trailing comma.
    std::string json = first ? "\n" : ",\n";
    json += "  {\"file\": " + JsonString(symbol.File) +
            ", \"page\": " + std::to_string(symbol.Page) + ", \"record_hex\": \"" +
            ToHex(symbol.Record) +
            "\", \"ambiguous\": " + (symbol.Parsed.Ambiguous ? "true" : "false");
    if (!symbol.Ecis.empty()) {
        json += ", \"eci\": [";
        for (size_t e = 0; e < symbol.Ecis.size(); ++e)
            json += (e == 0 ? "" : ", ") + std::to_string(symbol.Ecis[e]);
        json += "]";
    }
    json += ",\n   \"fields\": {";
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        json += (f == 0 ? "" : ", ") + JsonString(DocumentFieldInfos[f].Name) + ": " +
                (symbol.Parsed.Read[f] ? JsonString(FieldText(symbol, f)) : "null");
    }
    json += "},\n   \"problems\": [";
    for (size_t p = 0; p < symbol.Parsed.Problems.size(); ++p)
        json += (p == 0 ? "" : ", ") + JsonString(symbol.Parsed.Problems[p]);
    return json + "]}";
}

std::string CsvHead() {
    std::string csv = "\xEF\xBB\xBF文件,页码";
    for (const TDocumentFieldInfo& info : DocumentFieldInfos)
        csv += "," + std::string(info.Label);
    return csv + ",问题\r\n";
}

std::string CsvEntry(const TScannedSymbol& symbol) {
    std::string csv = CsvCell(symbol.File) + "," + std::to_string(symbol.Page);
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f)
        csv += "," + CsvCell(symbol.Parsed.Read[f] ? FieldText(symbol, f) : "");
    // All problems share one cell, joined by spaces.
    return csv + "," + CsvCell(Joined(symbol.Parsed.Problems, " ")) + "\r\n";
}

std::string TextEntry(const TScannedSymbol& symbol, bool first) {
    std::string text = first ? "" : "\n";
    text += ShownText(symbol.File) + ", page " + std::to_string(symbol.Page) + ":\n";
    for (const int eci : symbol.Ecis)
        text += "  (declared character set: " + EciName(eci) + ")\n";
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        std::string value = symbol.Parsed.Read[f] ? FieldText(symbol, f) : "(not read)";
        // Continuation lines of a multi-line value stay indented.
        for (size_t at = value.find("\r\n"); at != std::string::npos; at = value.find("\r\n", at))
            value.replace(at, 2, "\n      "), at += 7;
        text += "  " + std::string(DocumentFieldInfos[f].Label) + "：" + value + "\n";
    }
    for (const std::string& problem : symbol.Parsed.Problems)
        text += "  ! " + problem + "\n";
    // The raw record is shown only when something went wrong with it.
    if (!symbol.Parsed.Problems.empty()) text += "  record: " + RecordText(symbol.Record) + "\n";
    return text;
}

std::string WholeReport(EScanReportFormat format, const std::vector<TScannedSymbol>& symbols) {
    std::string report = ScanReportHead(format);
    for (size_t s = 0; s < symbols.size(); ++s)
        report += ScanReportEntry(format, symbols[s], s == 0);
    return report + ScanReportTail(format, symbols.empty());
}

} // namespace

std::string ScanReportHead(EScanReportFormat format) {
    switch (format) {
    case EScanReportFormat::Json:
        return "[";
    case EScanReportFormat::Csv:
        return CsvHead();
    case EScanReportFormat::Text:
        break;
    }
    return {};
}

std::string ScanReportEntry(EScanReportFormat format, const TScannedSymbol& symbol, bool first) {
    switch (format) {
    case EScanReportFormat::Json:
        return JsonEntry(symbol, first);
    case EScanReportFormat::Csv:
        return CsvEntry(symbol);
    case EScanReportFormat::Text:
        break;
    }
    return TextEntry(symbol, first);
}

std::string ScanReportTail(EScanReportFormat format, bool empty) {
    if (format != EScanReportFormat::Json) return {};
    // Every entry starts with its own line break, so a filled array closes on a new line: one
    // symbol gives "[", "\n  {...}" and "\n]\n", none gives "[]\n".
    return empty ? "]\n" : "\n]\n";
}

std::string ScanReportJson(const std::vector<TScannedSymbol>& symbols) {
    return WholeReport(EScanReportFormat::Json, symbols);
}

std::string ScanReportCsv(const std::vector<TScannedSymbol>& symbols) {
    return WholeReport(EScanReportFormat::Csv, symbols);
}

std::string ScanReportText(const std::vector<TScannedSymbol>& symbols) {
    return WholeReport(EScanReportFormat::Text, symbols);
}
