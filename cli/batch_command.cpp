// trelvanic-cli batch: a table of documents (CSV or .xlsx) turned into the
// export's documents and the symbols' pictures, a row at a time, with a report
// of what was and was not written.
#include "batch_columns.h"
#include "batch_progress.h"
#include "batch_report.h"
#include "batch_report_file.h"
#include "batch_run.h"
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "file_identity.h"
#include "output.h"
#include "registration_output.h"
#include "table_file.h"
#include "unicode_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Options of the batch command, as name, whether it takes a value, and a short form, which only
// "help" has (-h). "store", "registered-by" and "again" are never read in this file; the parsed
// line goes whole to OpenCliRegisterIfAsked.
constexpr TOptionSpec OptionSpecs[] = {
    {"output-dir", true}, {"format", true}, {"report", true},  {"encoding", true},
    {"overwrite", false}, {"quiet", false}, {"threads", true}, {"help", false, 'h'},
    {"register", false},  {"store", true},  {"registered-by", true}, {"again", false},
    {"ignore-unknown-columns", false},
};

// Printed for -h or --help; the command line is parsed first, so an unknown option alongside
// --help still fails as a usage error.
constexpr std::string_view Help =
    "Usage: trelvanic-cli batch TABLE [--output-dir DIR] [--format docx|png|svg|pbm ...]\n"
    "                             [--report FILE] [--encoding auto|utf-8|gbk]\n"
    "                             [--overwrite] [--quiet] [--threads N]\n"
    "                             [--ignore-unknown-columns]\n"
    "                             [--register [--store STORE] [--registered-by NAME]]\n\n"
    "Turns every row of TABLE into the Word document of the window's export and/or\n"
    "the symbol's picture. TABLE is CSV (GBK as Excel and WPS save it on Chinese\n"
    "Windows, or UTF-8 with or without a byte order mark; \"-\" reads standard input)\n"
    "or an .xlsx workbook (its first sheet).\n\n"
    "The first row names the columns, by the window's labels (\"条码编号\", also\n"
    "\"条码编号*：\") or the option names of \"trelvanic-cli record\" (\"barcode-number\").\n"
    "A column naming no field is an error (left out with --ignore-unknown-columns);\n"
    "a field without a column takes the window's start value. In the title and\n"
    "the custom field a line break inside\n"
    "a cell becomes CR LF. A column \"公文\" (or \"fields-from\") names each row's\n"
    "official document (.docx, inside the table's folder): the fields it\n"
    "states fill the cells the row leaves empty, as \"trelvanic-cli fields\" reads\n"
    "them.\n\n"
    "  --output-dir DIR   where the files go (default: the current folder; made if\n"
    "                     missing). Each file is named from the row's barcode\n"
    "                     number; an empty one gives \"row-N\", a repeated one\n"
    "                     \"NAME (2)\"\n"
    "  --format F         docx (default), png (the window's clipboard picture),\n"
    "                     svg (the document's vector symbol, in millimetres), pbm;\n"
    "                     repeat it or give a list: --format docx,png\n"
    "  --report FILE      the report (default DIR/report.csv): row, barcode number,\n"
    "                     status, files, message; UTF-8 with a byte order mark;\n"
    "                     written row by row to \"FILE (incomplete)\" until done\n"
    "  --encoding E       read a CSV table as utf-8 or gbk instead of detecting it\n"
    "  --overwrite        replace files of the same name, the report too; otherwise\n"
    "                     such a row is not written and the report says why\n"
    "  --quiet            no progress line on a terminal, no summary\n"
    "  --threads N        rows worked on at once (default: one a core)\n"
    "  --ignore-unknown-columns\n"
    "                     leave out the columns whose header names no field\n"
    "  --register         register every row written as a sent document, once all\n"
    "                     are on the disk; a line a row on standard error names its\n"
    "                     entry (see trelvanic-cli register --help for --store,\n"
    "                     --registered-by and --again)\n"
    "  -h, --help         print this help\n\n"
    "A row that cannot be made (a character outside GBK, a record too big for one\n"
    "symbol, more cells than the header, a file that is its own document) is\n"
    "reported with the window's message and leaves the folder as it was; the\n"
    "others go on. Every symbol is read back before it is written. Files appear\n"
    "whole or not at all.\n\n"
    "Exit codes: 0 every row written, 5 some rows not (see the report), 8 --register:\n"
    "some rows written were in the register already, 1 the table, the report or the\n"
    "register cannot be read or written, 2 usage error.\n";

// Gathers every --format occurrence, each split at commas, and keeps each format once in the order
// first given, e.g. "--format png,docx --format png" gives png then docx.
std::vector<TBatchFormat> Formats(const TCommandLine& line) {
    std::vector<TBatchFormat> formats;
    for (const std::string& given : line.Values("format")) {
        size_t start = 0;
        // Using <= also takes the piece after a trailing comma, so "docx," yields "docx" then "",
        // and "" is refused as unknown, as is an empty value.
        while (start <= given.size()) {
            // When no comma is left, npos is clamped to the end, so the last piece runs to the end
            // of the value.
            const size_t comma = std::min(given.find(',', start), given.size());
            const std::string name = given.substr(start, comma - start);
            start = comma + 1;
            bool known = false;
            for (const TBatchFormat format :
                 {TBatchFormat::Docx, TBatchFormat::Png, TBatchFormat::Svg, TBatchFormat::Pbm}) {
                if (name != BatchFormatName(format)) continue;
                known = true;
                if (std::find(formats.begin(), formats.end(), format) == formats.end())
                    formats.push_back(format);
            }
            // Fail throws, so the first unknown piece ends the parse.
            if (!known)
                line.Fail("The option \"--format\" takes docx, png, svg or pbm, not \"" + name +
                          "\".");
        }
    }
    // With no --format given the batch writes docx alone.
    if (formats.empty()) formats.push_back(TBatchFormat::Docx);
    return formats;
}

// Maps --encoding to the table reader's encoding; "utf8" and "cp936" are taken too, though the
// help names only auto, utf-8 and gbk. Fail never returns, so no value follows it.
TTextEncoding Encoding(const TCommandLine& line) {
    const std::string name = line.Value("encoding").value_or("auto");
    if (name == "auto") return TTextEncoding::Detect;
    if (name == "utf-8" || name == "utf8") return TTextEncoding::Utf8;
    if (name == "gbk" || name == "cp936") return TTextEncoding::Gbk;
    line.Fail("The option \"--encoding\" takes auto, utf-8 or gbk, not \"" + name + "\".");
}

// With --overwrite the report replaces a file of its name, but never one of
// the documents the rows are made from.
void RefuseReportOverADocument(const TTable& table, const std::vector<size_t>& columns,
                               const std::filesystem::path& folder, const std::string& report) {
    // Looks at every row's cell in the document column before anything is made; cells past the
    // header's columns are skipped here.
    for (const TTableRow& row : table.Rows) {
        for (size_t cell = 0; cell < row.Cells.size() && cell < columns.size(); ++cell) {
            const std::string& named = row.Cells[cell];
            if (columns[cell] != DocumentColumn || named.empty()) continue;
            // The cell's bytes are taken as UTF-8 and joined to the table's folder; with standard
            // input the folder is empty, so the name is taken from the current folder.
            if (SameFile(folder / std::u8string(named.begin(), named.end()), report))
                throw CliError(ExitCode::Failure,
                               "The report \"" + report + "\" is the document of row " +
                                   std::to_string(row.Number) + "; give another --report.");
        }
    }
}

} // namespace

// Parses and checks the options, reads the table, runs its rows through RunBatch with a progress
// line and a report row per result, then registers the rows written if asked. Failed rows end in
// exit code 5, unregistered ones in 8.
void RunBatchCommand(std::span<const std::string> args) {
    const TCommandLine line("batch", args, OptionSpecs);
    if (line.Has("help")) {
        WriteOutput({}, Help);
        return;
    }
    if (line.Positionals().size() != 1) line.Fail("Give one table: a CSV or .xlsx file, or -.");
    TBatchOptions options;
    options.OutputFolder = line.Value("output-dir").value_or(".");
    // "--output-dir=" gives an empty path, which is refused rather than read as the current
    // folder.
    if (options.OutputFolder.empty()) line.Fail("The option \"--output-dir\" needs a folder.");
    options.Formats = Formats(line);
    options.Overwrite = line.Has("overwrite");
    options.IgnoreUnknownColumns = line.Has("ignore-unknown-columns");
    // --threads must be 1 to 64; without it 0 goes to RunBatch.
    options.Threads = static_cast<unsigned>(line.Integer("threads", 1, 64).value_or(0));
    // The clock is read once here and handed to every row through the options.
    options.Now = std::time(nullptr);
    // The default report is report.csv inside the output folder; "-" sends it to standard output
    // at the end.
    const std::string report =
        line.Value("report").value_or((options.OutputFolder / "report.csv").string());
    const bool quiet = line.Has("quiet");
    const TTextEncoding encoding = Encoding(line);

    const std::string& source = line.Positionals().front();
    // `same` takes the filesystem errors so these checks do not throw; a path that cannot be
    // checked reads as not equivalent, not a folder, or not there.
    std::error_code same;
    // The report must not be the table read; this is skipped for standard input.
    if (source != "-" && std::filesystem::equivalent(source, report, same))
        line.Fail("The report \"" + report + "\" would replace the table; give another --report.");
    const bool reportToFile = report != "-";
    if (reportToFile && std::filesystem::is_directory(report, same))
        throw CliError(ExitCode::Failure,
                       "The report \"" + report + "\" is a folder; give --report a file name.");
    // symlink_status makes a link at the report's name count as already there, even one whose
    // target is missing.
    if (reportToFile && !options.Overwrite &&
        std::filesystem::exists(std::filesystem::symlink_status(report, same)))
        throw CliError(ExitCode::Failure, "The report \"" + report +
                                              "\" is already there; give --overwrite to replace "
                                              "it, or another --report.");
    // The register is opened before the table is read, so a register that cannot be opened fails
    // before any row is made; a null result leaves out the registration below.
    const std::unique_ptr<TCliRegister> store = OpenCliRegisterIfAsked(line);
    // A header that names no field is refused before the rows are read.
    const TTable table = ReadTableFile(source, encoding, {}, [&](const std::vector<std::string>& header) {
        FieldColumns(header, options.IgnoreUnknownColumns);
    });
    // For standard input DocumentFolder and Table stay empty.
    if (source != "-") {
        options.DocumentFolder = std::filesystem::path(source).parent_path();
        options.Table = source;
    }
    // The count goes to standard error, leaving standard output for a report given as "-".
    if (!quiet)
        std::fprintf(stderr, "Read %s as %s: %zu rows.\n",
                     source == "-" ? "standard input" : ("\"" + ShownText(source) + "\"").c_str(),
                     table.Encoding.c_str(), table.Rows.size());
    // The header and the report's place are tried before anything is made:
    // a report that cannot be written must not be found out after every file is.
    const std::vector<size_t> columns = FieldColumns(table.Header, options.IgnoreUnknownColumns);
    if (reportToFile) RefuseReportOverADocument(table, columns, options.DocumentFolder, report);
    // The folder is made before the report is opened, as the default report lives inside it.
    MakeBatchOutputFolder(options.OutputFolder);
    std::optional<TBatchReportFile> reportFile;
    // Opening it now makes a report that cannot be written fail before any row; each result is
    // added as it comes.
    if (reportToFile) reportFile.emplace(report, options.Overwrite);
    TBatchProgressLine progress(quiet);
    // Each finished row goes to the report file at once, through the last callback, while progress
    // is redrawn through the first.
    const std::vector<TBatchRowResult> results = RunBatch(
        table, options, [&progress](size_t done, size_t total) { progress.Update(done, total); },
        nullptr,
        [&reportFile](const TBatchRowResult& result) {
            if (reportFile) reportFile->Add(result);
        });
    // Ends the progress line so the messages after it start on a line of their own.
    progress.Finish();
    // A report file is finished with all results; a "-" report is written whole, as CSV, only now.
    if (reportFile)
        reportFile->Finish(results);
    else
        WriteOutput(report, BatchReportCsv(results));

    // Any status other than Written counts as not written.
    size_t failed = 0;
    for (const TBatchRowResult& result : results)
        if (result.Status != TBatchStatus::Written) ++failed;
    // Registered once every row's files are on the disk.
    bool anyUnregistered = false;
    if (store) {
        std::vector<TNewEntry> sent;
        std::vector<std::string> whats;
        // The table's name is empty for standard input, and the label then says "standard input",
        // e.g. "standard input row 3".
        const std::string tableName = source == "-" ? "" : ShownText(source);
        for (const TBatchRowResult& result : results) {
            if (result.Status != TBatchStatus::Written) continue;
            // Each written row's record becomes a sent entry whose source is the batch, the
            // table's name and the row number.
            sent.push_back({TDirection::Sent, result.Record,
                            {TSourceKind::Batch, tableName, 0, static_cast<int64_t>(result.Row)}});
            whats.push_back((tableName.empty() ? "standard input" : tableName) + " row " +
                            std::to_string(result.Row));
        }
        // RegisterEntries writes its lines to standard error and returns true when some entries
        // were not registered.
        anyUnregistered = RegisterEntries(*store, sent, whats, stderr);
    }
    if (!quiet)
        std::fprintf(stderr, "Wrote %zu of %zu rows into \"%s\"; the report is \"%s\".\n",
                     results.size() - failed, results.size(),
                     ShownText(options.OutputFolder.string()).c_str(), ShownText(report).c_str());
    // Rows not written take precedence: when rows failed and some were already registered, the
    // exit code is 5, not 8.
    if (failed > 0)
        throw CliError(ExitCode::RowsFailed, std::to_string(failed) +
                                                 (failed == 1 ? " row was" : " rows were") +
                                                 " not written; the report says why.");
    if (anyUnregistered)
        throw CliError(ExitCode::AlreadyRegistered,
                       "Some rows were written but not registered: the register has them, or "
                       "their barcode numbers, already (named above).");
}
