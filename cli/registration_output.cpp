/*
 * Turns registration outcomes into report lines and opens the register that a command line names.
 * OpenCliRegister and OpenCliRegisterIfAsked build a TCliRegister from --store, --registered-by
 * and --again. RegisterEntries hands its entries to that register and writes one OutcomeLine for
 * each outcome as the register reports it, pairing outcomes with their descriptions by position.
 * RegisterWrittenDocument wraps it for one sent document, writing to standard error and turning an
 * unregistered result into exit 8.
 */
#include "registration_output.h"

#include "cli_error.h"
#include "store_location.h"
#include "unicode_text.h"

std::string OutcomeLine(const TRegisterOutcome& outcome, const std::string& what) {
    // The entry part reads as direction, ledger number and id, for example "received 2026-0001
    // (entry 7)", and every case below reuses it.
    const std::string entry = std::string(DirectionName(outcome.Entry.Direction)) + " " +
                              LedgerNumber(outcome.Entry) + " (entry " +
                              std::to_string(outcome.Entry.Id) + ")";
    switch (outcome.Result) {
    case TRegistration::Registered:
        return "registered " + entry +
               (outcome.Entry.RepeatOf
                    ? ", a repeat of entry " + std::to_string(*outcome.Entry.RepeatOf)
                    : "") +
               ": " + what;
    case TRegistration::AlreadyRegistered:
        return "already registered as " + entry + ": " + what;
    case TRegistration::NumberIssued:
        return "barcode number already issued in " + entry + ", with another record: " + what;
    }
    // Reached only when Result holds none of the three cases above; the line is then the
    // description alone.
    return what;
}

bool Unregistered(const TRegisterOutcome& outcome) {
    return outcome.Result != TRegistration::Registered;
}

std::unique_ptr<TCliRegister> OpenCliRegister(const TCommandLine& line) {
    TRegisterOptions options;
    // Without --registered-by the current user's name is recorded; --again alone sets
    // RegisterRepeats, so absent means a document the register has is not registered twice.
    options.RegisteredBy = line.Value("registered-by").value_or(CurrentUserName());
    options.RegisterRepeats = line.Has("again");
    return std::make_unique<TCliRegister>(
        TCliRegister{TOfficeRegister(ConnectToStore(line.Value("store").value_or(""))), options});
}

std::unique_ptr<TCliRegister> OpenCliRegisterIfAsked(const TCommandLine& line) {
    // Giving --store, --registered-by or --again without --register is a usage error, so such an
    // option is never silently ignored.
    if (line.Has("register")) return OpenCliRegister(line);
    if (line.Has("store") || line.Has("registered-by") || line.Has("again")) {
        line.Fail("The options \"--store\", \"--registered-by\" and \"--again\" go with \"--register\".");
    }
    return nullptr;
}

bool RegisterEntries(TCliRegister& store, std::span<const TNewEntry> entries,
                     std::span<const std::string> whats, std::FILE* stream) {
    size_t at = 0;
    bool unregistered = false;
    // The callback may run more than once, so `at` lives outside it and keeps advancing, keeping
    // `whats[at]` aligned with each outcome in order; `whats` must hold at least one entry per new
    // entry. Each batch is flushed at once, so a script reading the stream sees lines as they
    // commit.
    store.Register.Register(entries, store.Options, [&](std::span<const TRegisterOutcome> done) {
        std::string lines;
        for (const TRegisterOutcome& outcome : done) {
            lines += OutcomeLine(outcome, whats[at++]) + "\n";
            unregistered |= Unregistered(outcome);
        }
        std::fwrite(lines.data(), 1, lines.size(), stream);
        std::fflush(stream);
    });
    return unregistered;
}

void RegisterWrittenDocument(TCliRegister* store, const std::string& record, TSourceKind kind,
                             const std::string& path) {
    if (!store) return;
    const std::string what = ShownText(path);
    const TNewEntry sent{TDirection::Sent, record, {kind, what, 0, 0}};
    // The shown path is both the entry's source name and the line's description; any unregistered
    // outcome makes this throw after the line is written.
    if (RegisterEntries(*store, std::span(&sent, 1), std::span(&what, 1), stderr)) {
        throw CliError(ExitCode::AlreadyRegistered,
                       "The document was written but not registered: the register has it, or its "
                       "barcode number, already (named above).");
    }
}

const std::string_view RegisterSwitchHelp =
    "  --register      register what is made or read (trelvanic-cli register); a line\n"
    "                  each on standard error names its entry, or the entry it matches\n";

const std::string_view RegisterOptionsHelp =
    "  --store STORE   the register: an SQLite file, or a PostgreSQL connection string\n"
    "                  (postgresql://HOST/DATABASE, service=NAME); default the user's\n"
    "                  ~/.local/share/trelvanic/register.sqlite3\n"
    "  --registered-by NAME  who registers (default: the user's login name)\n"
    "  --again         register a document the register already has, as a repeat\n";
