#include "office_register.h"

#include "local_time.h"
#include "register_schema.h"

#include <map>
#include <utility>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Entries per transaction: few enough that a killed process loses little
// it had not reported, many enough that a batch is not slowed by the disk.
constexpr size_t EntriesPerTransaction = 500;

const std::string& EntryColumns() {
    static const std::string columns = [] {
        std::string list = "id, direction, year, serial, registered_at, registered_by, source_kind, "
                           "source_file, source_page, source_row, record";
        for (const std::string& column : FieldColumns()) list += ", " + column;
        return list + ", fields_read, ambiguous, problems, repeat_of, signed_by, handling";
    }();
    return columns;
}

int64_t Integer(const TSqlValue& value) {
    const auto* number = std::get_if<int64_t>(&value);
    return number ? *number : 0;
}

std::string Text(const TSqlValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

std::string Bytes(const TSqlValue& value) {
    const auto* bytes = std::get_if<TSqlBytes>(&value);
    return bytes ? bytes->Bytes : std::string();
}

TRegisterEntry EntryOfRow(const TSqlRow& row) {
    TRegisterEntry entry;
    size_t at = 0;
    entry.Id = Integer(row.at(at++));
    entry.Direction = DirectionOfName(Text(row.at(at++))).value_or(TDirection::Received);
    entry.Year = Integer(row.at(at++));
    entry.Serial = Integer(row.at(at++));
    entry.RegisteredAt = Text(row.at(at++));
    entry.RegisteredBy = Text(row.at(at++));
    entry.Source.Kind = SourceKindOfName(Text(row.at(at++))).value_or(TSourceKind::Command);
    entry.Source.File = Text(row.at(at++));
    entry.Source.Page = Integer(row.at(at++));
    entry.Source.Row = Integer(row.at(at++));
    entry.Record = Bytes(row.at(at++));
    for (const TDocumentFieldInfo& field : DocumentFieldInfos) {
        entry.Parsed.Fields.*field.Member = Bytes(row.at(at++));
    }
    const int64_t read = Integer(row.at(at++));
    for (size_t i = 0; i < entry.Parsed.Read.size(); ++i) entry.Parsed.Read[i] = (read >> i) & 1;
    entry.Parsed.Ambiguous = Integer(row.at(at++)) != 0;
    const std::string problems = Text(row.at(at++));
    for (size_t start = 0; start < problems.size();) {
        const size_t end = std::min(problems.find('\n', start), problems.size());
        entry.Parsed.Problems.push_back(problems.substr(start, end - start));
        start = end + 1;
    }
    if (const auto* repeat = std::get_if<int64_t>(&row.at(at++))) entry.RepeatOf = *repeat;
    entry.SignedBy = Text(row.at(at++));
    entry.Handling = Text(row.at(at++));
    return entry;
}

// What the text search looks in, as text: the title, the issuing unit, the
// main recipient, the document number and the barcode number.
std::string SearchText(const TDocumentFields& fields) {
    std::string text;
    for (const std::string* value : {&fields.DocumentTitle, &fields.IssuingUnit,
                                     &fields.MainRecipient, &fields.DocumentNumber,
                                     &fields.BarcodeNumber}) {
        if (!text.empty()) text += '\n';
        text += RecordText(*value);
    }
    return text;
}

std::string TimeWithOffset(std::time_t time) {
    std::string text = FormatLocalTime(time, "%Y-%m-%dT%H:%M:%S%z");
    // +0800 -> +08:00, as ISO 8601 writes it in full.
    if (text.size() >= 5) text.insert(text.size() - 2, ":");
    return text;
}

} // namespace

// The next numbers, read once per transaction: no other clerk writes while
// it is open.
struct TOfficeRegister::TNumbering {
    std::optional<int64_t> LastId;
    std::map<std::pair<std::string, int64_t>, int64_t> LastSerial;
};

TOfficeRegister::TOfficeRegister(std::unique_ptr<TSqlConnection> connection)
    : FConnection(std::move(connection)) {
    PrepareRegisterSchema(*FConnection);
    if (FConnection->Dialect() == TSqlDialect::Sqlite) {
        // Readers and one writer at once: the windows and trelvanic-cli.
        FConnection->Run("PRAGMA journal_mode=WAL");
    }
}

std::optional<int64_t> TOfficeRegister::Match(const TNewEntry& entry, const TParsedRecord& parsed,
                                              TRegistration& result) {
    const TSqlValue direction = std::string(DirectionName(entry.Direction));
    const auto first = [&](const std::string& sql, std::vector<TSqlValue> params) -> std::optional<int64_t> {
        const std::vector<TSqlRow> rows = FConnection->Run(sql, params);
        if (rows.empty()) return std::nullopt;
        return Integer(rows[0].at(0));
    };
    result = TRegistration::AlreadyRegistered;
    if (auto same = first("SELECT id FROM register_entries WHERE direction = ? AND record = ? "
                          "ORDER BY id LIMIT 1",
                          {direction, TSqlBytes{entry.Record}})) {
        return same;
    }
    const TDocumentFields& fields = parsed.Fields;
    if (entry.Direction == TDirection::Received) {
        if (fields.IssuingUnit.empty() || fields.DocumentNumber.empty()) return std::nullopt;
        return first("SELECT id FROM register_entries WHERE direction = ? AND issuing_unit = ? AND "
                     "document_number = ? ORDER BY id LIMIT 1",
                     {direction, TSqlBytes{fields.IssuingUnit}, TSqlBytes{fields.DocumentNumber}});
    }
    if (fields.BarcodeNumber.empty()) return std::nullopt;
    result = TRegistration::NumberIssued;
    return first("SELECT id FROM register_entries WHERE direction = ? AND barcode_number = ? "
                 "ORDER BY id LIMIT 1",
                 {direction, TSqlBytes{fields.BarcodeNumber}});
}

TRegisterOutcome TOfficeRegister::RegisterOne(const TNewEntry& entry, const TRegisterOptions& options,
                                              const std::string& at, TNumbering& numbering) {
    TRegisterEntry made;
    made.Parsed = ParseDocumentRecord(entry.Record);
    TRegistration result = TRegistration::Registered;
    if (const std::optional<int64_t> match = Match(entry, made.Parsed, result)) {
        if (!options.RegisterRepeats) return {result, *Entry(*match)};
        made.RepeatOf = match;
    }
    const std::string direction(DirectionName(entry.Direction));
    const int64_t year = std::stoll(at.substr(0, at.find('-')));
    if (!numbering.LastId) {
        numbering.LastId = Integer(FConnection->Run("SELECT COALESCE(MAX(id), 0) FROM register_entries").at(0).at(0));
    }
    const auto key = std::pair(direction, year);
    auto last = numbering.LastSerial.find(key);
    if (last == numbering.LastSerial.end()) {
        const std::vector<TSqlValue> params{direction, year};
        last = numbering.LastSerial
                   .emplace(key, Integer(FConnection
                                             ->Run("SELECT COALESCE(MAX(serial), 0) FROM "
                                                   "register_entries WHERE direction = ? AND year = ?",
                                                   params)
                                             .at(0)
                                             .at(0)))
                   .first;
    }
    made.Id = ++*numbering.LastId;
    made.Direction = entry.Direction;
    made.Year = year;
    made.Serial = ++last->second;
    made.RegisteredAt = at;
    made.RegisteredBy = options.RegisteredBy;
    made.Source = entry.Source;
    made.Record = entry.Record;

    static const std::string insert = [] {
        std::string sql = "INSERT INTO register_entries (" + EntryColumns() +
                          ", registered_on, search_text) VALUES (?";
        const size_t columns = 11 + DocumentFieldInfos.size() + 6 + 2;
        for (size_t i = 1; i < columns; ++i) sql += ", ?";
        return sql + ")";
    }();
    std::vector<TSqlValue> params{made.Id,
                                  direction,
                                  made.Year,
                                  made.Serial,
                                  made.RegisteredAt,
                                  made.RegisteredBy,
                                  std::string(SourceKindName(made.Source.Kind)),
                                  made.Source.File,
                                  made.Source.Page,
                                  made.Source.Row,
                                  TSqlBytes{made.Record}};
    for (const TDocumentFieldInfo& field : DocumentFieldInfos) {
        params.emplace_back(TSqlBytes{made.Parsed.Fields.*field.Member});
    }
    int64_t read = 0;
    for (size_t i = 0; i < made.Parsed.Read.size(); ++i) read |= int64_t{made.Parsed.Read[i]} << i;
    std::string problems;
    for (const std::string& problem : made.Parsed.Problems) {
        problems += (problems.empty() ? "" : "\n") + problem;
    }
    const std::string searched = SearchText(made.Parsed.Fields);
    params.emplace_back(read);
    params.emplace_back(int64_t{made.Parsed.Ambiguous});
    params.emplace_back(problems);
    params.emplace_back(made.RepeatOf ? TSqlValue(*made.RepeatOf) : TSqlValue());
    params.emplace_back(std::string());
    params.emplace_back(std::string());
    params.emplace_back(at.substr(0, 10));
    params.emplace_back(searched);
    FConnection->Run(insert, params);
    if (FConnection->Dialect() == TSqlDialect::Sqlite) {
        const std::vector<TSqlValue> text{made.Id, searched};
        FConnection->Run("INSERT INTO register_entry_text (rowid, search_text) VALUES (?, ?)", text);
    }
    return {TRegistration::Registered, std::move(made)};
}

std::vector<TRegisterOutcome> TOfficeRegister::Register(
    std::span<const TNewEntry> entries, const TRegisterOptions& options,
    const std::function<void(std::span<const TRegisterOutcome>)>& committed) {
    std::vector<TRegisterOutcome> outcomes;
    outcomes.reserve(entries.size());
    for (size_t start = 0; start < entries.size(); start += EntriesPerTransaction) {
        const size_t end = std::min(entries.size(), start + EntriesPerTransaction);
        const std::string at = TimeWithOffset(options.Now ? options.Now : std::time(nullptr));
        TWriteTransaction transaction(*FConnection);
        TNumbering numbering;
        for (size_t i = start; i < end; ++i) {
            outcomes.push_back(RegisterOne(entries[i], options, at, numbering));
        }
        transaction.Commit();
        if (committed) committed(std::span(outcomes).subspan(start));
    }
    return outcomes;
}

std::optional<TRegisterEntry> TOfficeRegister::Entry(int64_t id) {
    const TSqlValue param = id;
    const std::vector<TSqlRow> rows = FConnection->Run(
        "SELECT " + EntryColumns() + " FROM register_entries WHERE id = ?", std::span(&param, 1));
    if (rows.empty()) return std::nullopt;
    return EntryOfRow(rows[0]);
}

std::vector<TRegisterEntry> TOfficeRegister::List(const TRegisterFilter& filter) {
    const TSqlCondition condition = ConditionOf(filter, FConnection->Dialect());
    const std::vector<TSqlRow> rows =
        FConnection->Run("SELECT " + EntryColumns() + " FROM register_entries" + condition.Where +
                             OrderOf(filter, FConnection->Dialect()),
                         condition.Params);
    std::vector<TRegisterEntry> entries;
    entries.reserve(rows.size());
    for (const TSqlRow& row : rows) entries.push_back(EntryOfRow(row));
    return entries;
}

int64_t TOfficeRegister::Count(const TRegisterFilter& filter) {
    const TSqlCondition condition = ConditionOf(filter, FConnection->Dialect());
    return Integer(FConnection->Run("SELECT COUNT(*) FROM register_entries" + condition.Where,
                                    condition.Params)
                       .at(0)
                       .at(0));
}

std::optional<TRegisterEntry> TOfficeRegister::SetNotes(int64_t id,
                                                        const std::optional<std::string>& signedBy,
                                                        const std::optional<std::string>& handling,
                                                        const TRegisterOptions& options) {
    TWriteTransaction transaction(*FConnection);
    std::optional<TRegisterEntry> entry = Entry(id);
    if (!entry) return std::nullopt;
    const std::string at = TimeWithOffset(options.Now ? options.Now : std::time(nullptr));
    int64_t lastHistory =
        Integer(FConnection->Run("SELECT COALESCE(MAX(id), 0) FROM register_history").at(0).at(0));
    const auto change = [&](const char* what, std::string& now, const std::optional<std::string>& to) {
        if (!to || *to == now) return;
        const std::vector<TSqlValue> history{++lastHistory, id, at, options.RegisteredBy,
                                             std::string(what), now, *to};
        FConnection->Run("INSERT INTO register_history (id, entry_id, changed_at, changed_by, what, "
                         "old_value, new_value) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         history);
        const std::vector<TSqlValue> update{*to, id};
        FConnection->Run("UPDATE register_entries SET " + std::string(what) + " = ? WHERE id = ?",
                         update);
        now = *to;
    };
    change("signed_by", entry->SignedBy, signedBy);
    change("handling", entry->Handling, handling);
    transaction.Commit();
    return entry;
}

std::vector<THistoryItem> TOfficeRegister::History(int64_t id) {
    const TSqlValue param = id;
    std::vector<THistoryItem> items;
    for (const TSqlRow& row : FConnection->Run("SELECT changed_at, changed_by, what, old_value, "
                                               "new_value FROM register_history WHERE entry_id = ? "
                                               "ORDER BY id",
                                               std::span(&param, 1))) {
        items.push_back({Text(row.at(0)), Text(row.at(1)), Text(row.at(2)), Text(row.at(3)),
                         Text(row.at(4))});
    }
    return items;
}

std::string CurrentUserName() {
#ifndef _WIN32
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_name) return user->pw_name;
#endif
    return {};
}
