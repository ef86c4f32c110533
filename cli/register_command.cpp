// trelvanic-cli register: the office's register of documents sent and
// received, for scripts and office systems: records registered, the ledger
// listed and searched, an entry shown, its later notes set, the file backed
// up.
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "distinct_output.h"
#include "file_error.h"
#include "gbk_codec.h"
#include "ledger_report.h"
#include "ledger_workbook.h"
#include "output.h"
#include "registration_output.h"
#include "scanner_listener.h"
#include "sqlite_connection.h"
#include "store_location.h"
#include "unicode_text.h"
#include "untrusted_file.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A record is at most what a symbol holds, far below this.
constexpr size_t MaxRecordBytes = 64 * 1024;

// The help is split around RegisterOptionsHelp: this part ends on the heading "Options of add, set
// and listen:", and FullHelp puts those options right under it.
constexpr std::string_view Help =
    "Usage: trelvanic-cli register add [--direction sent|received] RECORD_FILE...\n"
    "       trelvanic-cli register list [FILTERS] [--format text|json|csv|xlsx] [-o FILE]\n"
    "       trelvanic-cli register show N [--format text|json]\n"
    "       trelvanic-cli register set N [--signed-by NAME] [--handling TEXT]\n"
    "       trelvanic-cli register backup FILE\n"
    "       trelvanic-cli register listen --serial DEVICE\n"
    "Every command takes --store STORE.\n\n"
    "The office's register (收发文登记簿): every document sent and received, each\n"
    "once, numbered per direction and year without gaps (2026-0001), searchable.\n\n"
    "add: registers each file's record (the bytes trelvanic-cli record prints; \"-\"\n"
    "  for standard input; a line break after the closing ^| is ignored), received\n"
    "  unless --direction sent. A received record the register has, or one whose\n"
    "  issuing unit and document number an entry has, is not registered again; nor\n"
    "  a sent record it has; a sent barcode number issued with another record is\n"
    "  reported. One line a file, on standard output, once it is in the register.\n"
    "list: the entries, by ledger number; filters:\n"
    "  --direction sent|received   --from DATE --to DATE (registered, YYYY-MM-DD)\n"
    "  --month YYYY-MM (the month's ledger)   --field NAME=VALUE (a whole field,\n"
    "  by its JSON name or label, repeatable)   --text TEXT (in the title, issuing\n"
    "  unit, main recipient, document number or barcode number)\n"
    "  --sort number|registered|document-date   --reverse   --limit N --offset N\n"
    "  --format text: a line an entry; json: every entry whole (entry, direction,\n"
    "  year, serial, number, time, registered_by, source, record_hex, ambiguous,\n"
    "  fields, problems, repeat_of, signed_by, handling); csv (UTF-8 with a byte\n"
    "  order mark) and xlsx (needs -o): the ledger's columns\n"
    "show: one entry whole, with the history of its notes.\n"
    "set: the later notes, 签收人 (--signed-by) and 办理情况 (--handling); what\n"
    "  they replace is kept in the entry's history.\n"
    "backup: a copy of an SQLite register while it is in use, into a new file.\n"
    "  A PostgreSQL register is backed up with pg_dump.\n"
    "listen: reads a handheld scanner's serial port (its virtual COM mode, e.g.\n"
    "  /dev/ttyACM0) as it sends and registers every record in it as received, a\n"
    "  line each on standard output, whatever suffix the scanner adds; what is no\n"
    "  record is named on standard error. Ends on SIGINT or SIGTERM (exit 0) or\n"
    "  when the device goes away (exit 1), having registered all it sent.\n\n"
    "Options of add, set and listen:\n";

constexpr std::string_view HelpTail =
    "  -o, --output FILE  list: write there (whole or not at all)\n"
    "  -h, --help      print this help\n\n"
    "Entries are never deleted. Exit codes: 0 success, 8 add: some records were\n"
    "already registered (the rest were registered), 1 the register or a file could\n"
    "not be used, 2 usage error.\n";

// Every subcommand and "register --help" print this same joined text.
std::string FullHelp() {
    return std::string(Help) + std::string(RegisterOptionsHelp) + std::string(HelpTail);
}

// Each subcommand parses with its own table; all carry --store and --help. Add, set and listen
// carry --registered-by, and add and listen --again, for OpenCliRegister to read.
constexpr TOptionSpec CommonOptions[] = {{"store", true}, {"help", false, 'h'}};
constexpr TOptionSpec AddOptions[] = {{"store", true},         {"help", false, 'h'},
                                      {"direction", true},     {"registered-by", true},
                                      {"again", false}};
constexpr TOptionSpec ListOptions[] = {
    {"store", true}, {"help", false, 'h'}, {"direction", true}, {"from", true},
    {"to", true},    {"month", true},      {"field", true},     {"text", true},
    {"sort", true},  {"reverse", false},   {"limit", true},     {"offset", true},
    {"format", true}, {"output", true, 'o'}};
constexpr TOptionSpec ListenOptions[] = {{"store", true},         {"help", false, 'h'},
                                         {"serial", true},        {"registered-by", true},
                                         {"again", false}};
constexpr TOptionSpec ShowOptions[] = {{"store", true}, {"help", false, 'h'}, {"format", true}};
constexpr TOptionSpec SetOptions[] = {{"store", true},     {"help", false, 'h'},
                                      {"signed-by", true}, {"handling", true},
                                      {"registered-by", true}};

// An absent --direction gives nullopt, so each caller picks its own default: received for add, no
// filter for list. A name DirectionOfName rejects is a usage error.
std::optional<TDirection> DirectionOption(const TCommandLine& line) {
    const std::optional<std::string> name = line.Value("direction");
    if (!name) return std::nullopt;
    const std::optional<TDirection> direction = DirectionOfName(*name);
    if (!direction) line.Fail("The option \"--direction\" takes sent or received, not \"" + *name + "\".");
    return direction;
}

// Checks only shape and ranges: month 01 to 12 and day 01 to 31 whatever the month. So
// "2026-02-31" passes, while "2026-13-01" fails on the month and "2026-1-01" on the length.
bool IsDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Takes exactly one positional of digits only; "007" is entry 7. The bound is tested before each
// multiply, so the value stays at most 10^13 + 9 and cannot overflow int64_t. An empty argument
// leaves 0 and is refused like "0".
int64_t EntryNumber(const TCommandLine& line, std::string_view subcommand) {
    const std::vector<std::string>& given = line.Positionals();
    if (given.size() != 1) line.Fail("Give the number of one entry to " + std::string(subcommand) + ".");
    const std::string& text = given[0];
    int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || number > 1'000'000'000'000) {
            line.Fail("\"" + text + "\" is not an entry number (the entry's 序号, a whole number).");
        }
        number = number * 10 + (c - '0');
    }
    if (text.empty() || number == 0) line.Fail("Entry numbers start at 1.");
    return number;
}

// The record as given: a line break after its end mark (echo, an editor) is
// not part of it.
std::string RecordOfFile(const std::string& file) {
    // The read is capped at MaxRecordBytes; a TFileError is re-thrown naming the file, or "from
    // standard input" for "-".
    std::string record;
    try {
        record = file == "-" ? ReadUntrustedStream(stdin, MaxRecordBytes, "record file")
                             : ReadUntrustedFile(file, MaxRecordBytes, "record file");
    } catch (const TFileError& error) {
        throw error.Named(file == "-" ? "from standard input" : QuotedPath(file));
    }
    // "^|\r\n" is tried before "^|\n" so a CRLF loses both bytes; the resize keeps the two-byte
    // "^|". For example, a 50-byte "...^|\r\n" becomes 48 bytes. Only one break after the end mark
    // is removed, and a file not ending in "^|" plus a break is kept whole.
    for (const std::string_view end : {"^|\r\n", "^|\n"}) {
        if (record.ends_with(end)) {
            record.resize(record.size() - end.size() + 2);
            break;
        }
    }
    return record;
}

// Every file is read before the register is opened, so an unreadable file stops add before
// anything is registered. `entries` and `whats` are built in the same order for RegisterEntries to
// pair by position; standard input gets an empty source name but is described as "standard input".
void Add(std::span<const std::string> args) {
    const TCommandLine line("register add", args, AddOptions);
    if (line.Positionals().empty()) line.Fail("Give the record files to register (\"-\" for standard input).");
    std::vector<TNewEntry> entries;
    const TDirection direction = DirectionOption(line).value_or(TDirection::Received);
    for (const std::string& file : line.Positionals()) {
        entries.push_back({direction, RecordOfFile(file),
                           {TSourceKind::Command, file == "-" ? "" : ShownText(file), 0, 0}});
    }
    std::vector<std::string> whats;
    for (const std::string& file : line.Positionals()) {
        whats.push_back(file == "-" ? "standard input" : ShownText(file));
    }
    const std::unique_ptr<TCliRegister> store = OpenCliRegister(line);
    // Outcome lines go to standard output as the register commits them. Exit 8 comes only after
    // all entries were tried.
    const bool anyUnregistered = RegisterEntries(*store, entries, whats, stdout);
    if (anyUnregistered) {
        throw CliError(ExitCode::AlreadyRegistered,
                       "Some records were already in the register (named above); the rest were registered.");
    }
}

// A field matches by its exact JSON name or its label, the first match winning; none is a usage
// error.
size_t FieldOfName(const TCommandLine& line, std::string_view name) {
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        if (DocumentFieldInfos[f].Name == name || DocumentFieldInfos[f].Label == name) return f;
    }
    line.Fail("No field is called \"" + std::string(name) + "\": use a JSON name (IssuingUnit) or a label (发文单位).");
}

void List(std::span<const std::string> args) {
    const TCommandLine line("register list", args, ListOptions);
    if (!line.Positionals().empty()) line.Fail("\"" + line.Positionals()[0] + "\" is not an option of list.");
    TRegisterFilter filter;
    filter.Direction = DirectionOption(line);
    // An absent date leaves its bound as the empty string; a given one must pass IsDate.
    for (const char* option : {"from", "to"}) {
        const std::optional<std::string> date = line.Value(option);
        if (date && !IsDate(*date)) line.Fail("The option \"--" + std::string(option) + "\" takes a date as YYYY-MM-DD, not \"" + *date + "\".");
        (std::string(option) == "from" ? filter.From : filter.To) = date.value_or("");
    }
    // --month is applied after --from and --to and replaces both. "2026-02" becomes 2026-02-01 to
    // 2026-02-31; day 31 is used for every month, and the month is checked by appending "-01".
    if (const std::optional<std::string> month = line.Value("month")) {
        if (!IsDate(*month + "-01")) line.Fail("The option \"--month\" takes YYYY-MM, not \"" + *month + "\".");
        filter.From = *month + "-01";
        filter.To = *month + "-31";
    }
    // Each --field is split at its first '=', so "IssuingUnit=A=B" filters IssuingUnit on "A=B".
    // The value is converted to GBK before filtering, with the field's label passed along.
    for (const std::string& given : line.Values("field")) {
        const size_t equals = given.find('=');
        if (equals == std::string::npos) line.Fail("The option \"--field\" takes NAME=VALUE, not \"" + given + "\".");
        const size_t field = FieldOfName(line, std::string_view(given).substr(0, equals));
        filter.Fields.emplace_back(field, Utf8ToGbk(given.substr(equals + 1), DocumentFieldInfos[field].Label));
    }
    filter.Text = line.Value("text").value_or("");
    const std::string sort = line.Value("sort").value_or("number");
    if (sort == "number") filter.Order = TRegisterOrder::Number;
    else if (sort == "registered") filter.Order = TRegisterOrder::Registered;
    else if (sort == "document-date") filter.Order = TRegisterOrder::DocumentDate;
    else line.Fail("The option \"--sort\" takes number, registered or document-date, not \"" + sort + "\".");
    filter.Descending = line.Has("reverse");
    // Without --limit the limit is -1; an explicit 0 is accepted as given.
    filter.Limit = line.Integer("limit", 0, INT32_MAX).value_or(-1);
    filter.Offset = line.Integer("offset", 0, INT32_MAX).value_or(0);
    const std::string format = line.Value("format").value_or("text");
    const std::string output = line.Value("output").value_or("");
    if (format != "text" && format != "json" && format != "csv" && format != "xlsx")
        line.Fail("The option \"--format\" takes text, json, csv or xlsx, not \"" + format + "\".");
    // A workbook is never written to standard output, so xlsx needs a real --output file.
    if (format == "xlsx" && (output.empty() || output == "-"))
        line.Fail("A workbook needs a file: give --output FILE.xlsx.");
    // Run before connecting, so an --output naming the --store file is refused before the register
    // is touched.
    RefuseOutputOverInput(line, {{"store", line.Value("store")}}, {{"output", line.Value("output")}});

    TOfficeRegister office(ConnectToStore(line.Value("store").value_or("")));
    const std::vector<TRegisterEntry> entries = office.List(filter);
    // Only xlsx is written by WriteLedgerWorkbook; the other formats go through WriteOutput, where
    // an empty or "-" output means standard output.
    if (format == "xlsx") return WriteLedgerWorkbook(output, entries);
    WriteOutput(output, format == "json" ? LedgerJson(entries)
                        : format == "csv" ? LedgerCsv(entries)
                                          : LedgerText(entries));
}

// The number and format are checked before connecting. JSON wraps the one entry in a list, the
// same shape as list's JSON; text adds the entry's note history.
void Show(std::span<const std::string> args) {
    const TCommandLine line("register show", args, ShowOptions);
    const int64_t number = EntryNumber(line, "show");
    const std::string format = line.Value("format").value_or("text");
    if (format != "text" && format != "json")
        line.Fail("The option \"--format\" takes text or json, not \"" + format + "\".");
    TOfficeRegister office(ConnectToStore(line.Value("store").value_or("")));
    const std::optional<TRegisterEntry> entry = office.Entry(number);
    if (!entry) throw CliError(ExitCode::Failure, "The register has no entry " + std::to_string(number) + ".");
    WriteOutput({}, format == "json" ? LedgerJson({*entry}) : EntryText(*entry, office.History(number)));
}

// Needs at least one note, and each note given must be valid UTF-8 before the register is opened.
// A note not given reaches SetNotes as nullopt. Set opens through OpenCliRegister, so
// --registered-by reaches SetNotes in the options.
void Set(std::span<const std::string> args) {
    const TCommandLine line("register set", args, SetOptions);
    const int64_t number = EntryNumber(line, "set");
    if (!line.Has("signed-by") && !line.Has("handling"))
        line.Fail("Give --signed-by NAME, --handling TEXT or both.");
    for (const char* option : {"signed-by", "handling"}) {
        if (const std::optional<std::string> value = line.Value(option); value && FindInvalidUtf8(*value)) {
            line.Fail("The option \"--" + std::string(option) + "\" needs UTF-8 text.");
        }
    }
    const std::unique_ptr<TCliRegister> store = OpenCliRegister(line);
    const std::optional<TRegisterEntry> entry =
        store->Register.SetNotes(number, line.Value("signed-by"), line.Value("handling"), store->Options);
    if (!entry) throw CliError(ExitCode::Failure, "The register has no entry " + std::to_string(number) + ".");
    WriteOutput({}, EntryText(*entry, store->Register.History(number)));
}

// A register whose connection is not a TSqliteConnection is refused with exit 1, naming pg_dump,
// before any file is written.
void Backup(std::span<const std::string> args) {
    const TCommandLine line("register backup", args, CommonOptions);
    if (line.Positionals().size() != 1) line.Fail("Give the one new file to back the register up into.");
    TOfficeRegister office(ConnectToStore(line.Value("store").value_or("")));
    auto* sqlite = dynamic_cast<TSqliteConnection*>(&office.Connection());
    if (!sqlite) {
        throw CliError(ExitCode::Failure,
                       "A PostgreSQL register is backed up by its server's tools: pg_dump --format=custom "
                       "--file=FILE DATABASE (see the README).");
    }
    sqlite->Backup(line.Positionals()[0]);
    WriteOutput({}, "backed up " + ShownText(sqlite->Name()) + " to " + ShownText(line.Positionals()[0]) + "\n");
}

// A missing or empty --serial is a usage error; the whole command line is passed on so
// ListenToScanner can open the register from it.
void Listen(std::span<const std::string> args) {
    const TCommandLine line("register listen", args, ListenOptions);
    if (!line.Positionals().empty()) line.Fail("\"" + line.Positionals()[0] + "\" is not an option of listen.");
    const std::optional<std::string> device = line.Value("serial");
    if (!device || device->empty()) line.Fail("Give the scanner's serial port: --serial /dev/ttyACM0.");
    ListenToScanner(line, *device);
}

} // namespace

// No arguments is a usage error (exit 2); help as the first argument prints the full help.
void RunRegisterCommand(std::span<const std::string> args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        if (args.empty()) throw CliError(ExitCode::Usage, "Give what to do: add, list, show, set, backup or listen. See \"trelvanic-cli register --help\".");
        WriteOutput({}, FullHelp());
        return;
    }
    const std::string& what = args[0];
    const std::span<const std::string> rest = args.subspan(1);
    // A --help or -h anywhere after the subcommand prints help instead of running it, even for an
    // unknown subcommand or when given as an option's value.
    for (const std::string& arg : rest) {
        if (arg == "--help" || arg == "-h") {
            WriteOutput({}, FullHelp());
            return;
        }
    }
    // Subcommands match by exact name only; anything else is a usage error listing the six.
    if (what == "add") return Add(rest);
    if (what == "list") return List(rest);
    if (what == "show") return Show(rest);
    if (what == "set") return Set(rest);
    if (what == "backup") return Backup(rest);
    if (what == "listen") return Listen(rest);
    throw CliError(ExitCode::Usage, "Unknown register command \"" + what +
                                        "\": add, list, show, set, backup or listen. See \"trelvanic-cli register --help\".");
}
