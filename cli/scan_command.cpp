// trelvanic-cli scan: the document barcodes on scans and PDFs read back into
// their fields, for registering incoming documents from scripts and office
// systems.
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "exception.h"
#include "isolated_symbol_finder.h"
#include "output.h"
#include "scan_pages.h"
#include "scan_report.h"

#include <string>
#include <vector>

namespace {

constexpr TOptionSpec OptionSpecs[] = {
    {"format", true},
    {"output", true, 'o'},
    {"help", false, 'h'},
};

constexpr std::string_view Help =
    "Usage: trelvanic-cli scan FILE... [--format text|json|csv] [--output FILE]\n\n"
    "Reads the document barcodes (PDF417) on scans and PDFs back into the fourteen\n"
    "fields: PNG, JPEG, TIFF (every page) and PDF (every page, rendered at 300 dpi).\n"
    "One entry per symbol found, in file and page order.\n\n"
    "  --format text   for reading on a terminal (default)\n"
    "  --format json   an array of {\"file\", \"page\", \"record_hex\", \"ambiguous\",\n"
    "                  \"fields\": {\"BarcodeNumber\", ..., \"CustomField\"} (UTF-8; null\n"
    "                  where a field could not be read with certainty), \"problems\"}\n"
    "  --format csv    one row per symbol, the fourteen labels as the header; UTF-8\n"
    "                  with a byte order mark, as Excel and WPS open it\n"
    "  -o, --output FILE  write there instead of standard output (whole or not at all)\n"
    "  -h, --help      print this help\n\n"
    "A record holding a caret inside a value is ambiguous: only the fields every\n"
    "reading agrees on are given, and the problem is named.\n\n"
    "Exit codes: 0 every file gave a symbol, 6 some file gave none (listed on\n"
    "standard error), 1 a file could not be read, 2 usage error.\n";

} // namespace

void RunScanCommand(std::span<const std::string> args) {
    const TCommandLine line("scan", args, OptionSpecs);
    if (line.Has("help")) {
        WriteOutput({}, Help);
        return;
    }
    const std::vector<std::string>& files = line.Positionals();
    if (files.empty()) line.Fail("Give the scan files to read.");
    const std::string format = line.Value("format").value_or("text");
    if (format != "text" && format != "json" && format != "csv")
        line.Fail("The option \"--format\" takes text, json or csv, not \"" + format + "\".");

    std::vector<TScannedSymbol> symbols;
    std::vector<std::string> withoutSymbols;
    bool unreadable = false;
    for (const std::string& file : files) {
        const size_t before = symbols.size();
        bool failed = false;
        const auto fail = [&](const std::exception& error) {
            PrintError(error.what());
            failed = true;
        };
        try {
            ReadScanFile(file, TScanLimits{}, [&](int32_t page, const TGrayPage& picture) {
                // A page the reader failed on: the file's other pages are still read.
                try {
                    for (TFoundSymbol& found : FindSymbolsIsolated(picture, file, page))
                        symbols.push_back(ScannedSymbol(file, page, found));
                } catch (const Exception& error) {
                    fail(error);
                }
                return true;
            });
        } catch (const std::exception& error) {
            // The other files are still read; what was read of this one stays.
            fail(error);
        }
        if (failed)
            unreadable = true;
        else if (symbols.size() == before)
            withoutSymbols.push_back(file);
    }

    const std::string report = format == "json"  ? ScanReportJson(symbols)
                               : format == "csv" ? ScanReportCsv(symbols)
                                                 : ScanReportText(symbols);
    WriteOutput(line.Value("output").value_or(""), report);
    for (const std::string& file : withoutSymbols)
        PrintError("No document barcode was found in \"" + file + "\".");
    if (unreadable) throw CliError(ExitCode::Failure, "Some files could not be read.");
    if (!withoutSymbols.empty())
        throw CliError(ExitCode::NoSymbol, "Some files hold no document barcode.");
}
