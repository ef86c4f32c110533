// trelvanic-cli scan: the document barcodes on scans and PDFs read back into
// their fields, for registering incoming documents from scripts and office
// systems.
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "exception.h"
#include "isolated_scan_files.h"
#include "output.h"
#include "registration_output.h"
#include "file_identity.h"
#include "scan_report.h"
#include "scan_source.h"
#include "streamed_report.h"
#include "unicode_text.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// --register, --store, --registered-by and --again are not read here but by
// OpenCliRegisterIfAsked.
constexpr TOptionSpec OptionSpecs[] = {
    {"format", true},       {"output", true, 'o'}, {"page-seconds", true},
    {"file-seconds", true}, {"help", false, 'h'},  {"register", false},
    {"store", true},        {"registered-by", true}, {"again", false},
};

// Up to a day: a budget is a bound, not a schedule.
constexpr int32_t MostSeconds = 86'400;

constexpr std::string_view Help =
    "Usage: trelvanic-cli scan FILE... [--format text|json|csv] [--output FILE]\n"
    "                          [--page-seconds N] [--file-seconds N]\n"
    "                          [--register [--store STORE] [--registered-by NAME] [--again]]\n\n"
    "Reads the document barcodes (PDF417) on scans and PDFs back into the fourteen\n"
    "fields: PNG, JPEG, TIFF (every page) and PDF (every page, rendered at 300 dpi).\n"
    "One entry per symbol found, in file and page order.\n\n"
    "  --format text   for reading on a terminal (default)\n"
    "  --format json   an array of {\"file\", \"page\", \"record_hex\", \"ambiguous\",\n"
    "                  \"fields\": {\"BarcodeNumber\", ..., \"CustomField\"} (UTF-8; null\n"
    "                  where a field could not be read with certainty), \"problems\"}\n"
    "  --format csv    one row per symbol, the fourteen labels as the header; UTF-8\n"
    "                  with a byte order mark, as Excel and WPS open it\n"
    "  -o, --output FILE  write there instead of standard output (whole or not at all;\n"
    "                  while files are read, what was found so far is in\n"
    "                  \"FILE (incomplete)\", which a stopped run leaves behind)\n"
    "  --page-seconds N  time for a page, rendered and searched (default 30)\n"
    "  --file-seconds N  time for a whole file (default 600)\n"
    "  --register      register every symbol read as a received document, as each\n"
    "                  file is done (trelvanic-cli register); one line a symbol on\n"
    "                  standard error says its entry, or the entry it matches\n"
    "  -h, --help      print this help\n\n"
    "Pages are read in page reader processes, each within 512 MiB of memory, one a\n"
    "core (up to four): files several at once, a long TIFF or PDF by several\n"
    "readers. A page that crashes its reader, needs more or takes longer than its\n"
    "time is named on standard error and the file's next pages are read; a file\n"
    "over its time is named after the pages read. The report is written as files\n"
    "are done, in the order given.\n\n"
    "A record holding a caret inside a value is ambiguous: only the fields every\n"
    "reading agrees on are given, and the problem is named.\n\n"
    "Exit codes: 0 every file gave a symbol, 6 some file gave none (listed on\n"
    "standard error), 8 --register: some symbols were in the register already,\n"
    "1 a file could not be read or the register used, 2 usage error.\n";

} // namespace

// Help comes first, then files and format are checked. The register is opened before any reading,
// and the report is streamed as each file is done. Exit codes are decided only after the report is
// finished.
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

    TScanLimits limits;
    // Each budget takes 1 to 86,400 seconds; an absent option keeps the TScanLimits default.
    limits.PageSeconds = line.Integer("page-seconds", 1, MostSeconds).value_or(limits.PageSeconds);
    limits.FileSeconds = line.Integer("file-seconds", 1, MostSeconds).value_or(limits.FileSeconds);
    const std::string output = line.Value("output").value_or("");
    // An output of "-" is standard output, so only a real file is compared, by SameFile, against
    // every input.
    if (!output.empty() && output != "-")
        for (const std::string& file : files)
            if (SameFile(file, output))
                line.Fail("The output \"" + output + "\" is one of the files to read (\"" + file +
                          "\"): give another file.");

    const EScanReportFormat reportFormat = format == "json"  ? EScanReportFormat::Json
                                           : format == "csv" ? EScanReportFormat::Csv
                                                             : EScanReportFormat::Text;
    // The register first: one that cannot be used stops the command before any reading.
    const std::unique_ptr<TCliRegister> store = OpenCliRegisterIfAsked(line);
    // These flags and lists are shared by every call of the callback below and carry its results
    // over to the exit codes at the end.
    bool anyUnregistered = false;
    // The report is opened on the output before reading starts; the head goes in first so entries
    // can be appended as files finish.
    TStreamedReport report(output);
    report.Add(ScanReportHead(reportFormat));
    bool anySymbol = false;
    std::vector<std::string> withoutSymbols;
    bool unreadable = false;
    const std::vector<std::filesystem::path> paths(files.begin(), files.end());
    // Called once per file with its index in `files`. A failing page or file is reported on
    // standard error and marks the file failed, but reading goes on.
    ReadScanFilesIsolated(paths, limits, [&](size_t index, TIsolatedFile read) {
        const std::string& file = files[index];
        std::vector<TScannedSymbol> symbols;
        bool failed = false;
        const auto fail = [&](const std::string& message) {
            PrintError(message);
            failed = true;
        };
        // A page's error and its symbols are both kept, since a failed page may still have yielded
        // symbols.
        for (TIsolatedPage& page : read.Pages) {
            // A page the reader failed on: the file's other pages are still read.
            if (page.Error) fail(*page.Error);
            for (TFoundSymbol& found : page.Symbols)
                symbols.push_back(ScannedSymbol(file, page.Page, found));
        }
        try {
            if (read.Failure) std::rethrow_exception(read.Failure);
        } catch (const std::bad_alloc&) {
            // The reader holds itself within its limit; this program ran out
            // taking in what it found.
            fail(ReadFaultMessage(file, 0, "this program ran out of memory taking in its pages"));
        } catch (const std::exception& error) {
            // The other files are still read; what was read of this one stays.
            fail(error.what());
        }
        std::string entries;
        for (const TScannedSymbol& symbol : symbols) {
            // `!anySymbol` tells ScanReportEntry whether this is the first entry in the whole
            // report, not just in this file.
            entries += ScanReportEntry(reportFormat, symbol, !anySymbol);
            anySymbol = true;
        }
        report.Add(entries);
        // A file is registered only after its entries are added to the report, and only if it gave
        // symbols. Each is described as the file plus its page, for example "scan.pdf page 3".
        if (store && !symbols.empty()) {
            std::vector<TNewEntry> received;
            for (const TScannedSymbol& symbol : symbols) {
                received.push_back({TDirection::Received, symbol.Record,
                                    {TSourceKind::Scan, ShownText(file), symbol.Page, 0}});
            }
            std::vector<std::string> whats;
            for (const TScannedSymbol& symbol : symbols) {
                whats.push_back(ShownText(file) + " page " + std::to_string(symbol.Page));
            }
            anyUnregistered |= RegisterEntries(*store, received, whats, stderr);
        }
        // A failed file counts only as unreadable, never also as without symbols, even if it gave
        // none.
        if (failed)
            unreadable = true;
        else if (symbols.empty())
            withoutSymbols.push_back(file);
    });
    // The tail is told whether the report holds no symbol at all; Finish then completes the
    // output.
    report.Add(ScanReportTail(reportFormat, !anySymbol));
    report.Finish();
    // Files without symbols are named even when the exit code is 1. Only one code is returned, in
    // this order of precedence: 1 over 6 over 8.
    for (const std::string& file : withoutSymbols)
        PrintError("No document barcode was found in \"" + file + "\".");
    if (unreadable) throw CliError(ExitCode::Failure, "Some files could not be read.");
    if (!withoutSymbols.empty())
        throw CliError(ExitCode::NoSymbol, "Some files hold no document barcode.");
    if (anyUnregistered)
        throw CliError(ExitCode::AlreadyRegistered,
                       "Some symbols were in the register already (named above); the rest were registered.");
}
