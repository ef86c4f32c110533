/*
 * Keeps the office register in an SQL store, reached only through TSqlConnection, and turns
 * entries into rows and rows back into entries. Register splits a batch into transactions, and
 * RegisterChunk handles each one. It parses every record, loads in a few statements the earlier
 * entries the chunk could repeat, numbers the new entries from the store's current maxima, and
 * inserts them through Insert. The column list in EntryColumns, the reading order in EntryOfRow
 * and the writing order in RowOfEntry must stay the same, because rows are read and written by
 * position. SetNotes changes an entry's notes and keeps the replaced values in register_history,
 * which History reads back.
 */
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

// Built once on first use. The document field columns from FieldColumns() sit between record and
// fields_read; Insert adds registered_on and search_text after this list.
const std::string& EntryColumns() {
    static const std::string columns = [] {
        std::string list = "id, direction, year, serial, registered_at, registered_by, source_kind, "
                           "source_file, source_page, source_row, record";
        for (const std::string& column : FieldColumns()) list += ", " + column;
        return list + ", fields_read, ambiguous, problems, repeat_of, signed_by, handling";
    }();
    return columns;
}

// A value of any other kind, NULL included, reads as 0; Text and Bytes below read such a value as
// an empty string.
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

// Reads the columns by position in EntryColumns order, so a column added there must also be read
// here at the same place and written in RowOfEntry.
TRegisterEntry EntryOfRow(const TSqlRow& row) {
    TRegisterEntry entry;
    size_t at = 0;
    entry.Id = Integer(row.at(at++));
    // A direction name the enum does not know reads as Received, and a source kind it does not
    // know reads as Command.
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
    // Bit i of fields_read is Read[i]: for example, 5 (binary 101) sets Read[0] and Read[2].
    for (size_t i = 0; i < entry.Parsed.Read.size(); ++i) entry.Parsed.Read[i] = (read >> i) & 1;
    entry.Parsed.Ambiguous = Integer(row.at(at++)) != 0;
    const std::string problems = Text(row.at(at++));
    // Problems are stored joined by newlines. "a\nb" reads back as two problems, and an empty
    // column gives none.
    for (size_t start = 0; start < problems.size();) {
        const size_t end = std::min(problems.find('\n', start), problems.size());
        entry.Parsed.Problems.push_back(problems.substr(start, end - start));
        start = end + 1;
    }
    // Only an integer sets RepeatOf; a NULL repeat_of leaves it empty.
    if (const auto* repeat = std::get_if<int64_t>(&row.at(at++))) entry.RepeatOf = *repeat;
    entry.SignedBy = Text(row.at(at++));
    entry.Handling = Text(row.at(at++));
    return entry;
}

// What the text search looks in, as text: the title, the issuing unit, the
// main recipient, the document number and the barcode number.
std::string SearchText(const TDocumentFields& fields) {
    // Each field is passed through RecordText and the results are joined with newlines, in the
    // order listed.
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
    // The colon is inserted before the last two characters, which are the offset's minutes. A text
    // shorter than 5 characters is returned as it is.
    std::string text = FormatLocalTime(time, "%Y-%m-%dT%H:%M:%S%z");
    // +0800 -> +08:00, as ISO 8601 writes it in full.
    if (text.size() >= 5) text.insert(text.size() - 2, ":");
    return text;
}

// The values of an entry's row, in EntryColumns' order, then the local
// date of registration and the text searched.
std::vector<TSqlValue> RowOfEntry(const TRegisterEntry& entry) {
    // The number of values must equal Columns in Insert: the 11 here, one per document field, then
    // the 8 appended below.
    std::vector<TSqlValue> row{entry.Id,
                               std::string(DirectionName(entry.Direction)),
                               entry.Year,
                               entry.Serial,
                               entry.RegisteredAt,
                               entry.RegisteredBy,
                               std::string(SourceKindName(entry.Source.Kind)),
                               entry.Source.File,
                               entry.Source.Page,
                               entry.Source.Row,
                               TSqlBytes{entry.Record}};
    for (const TDocumentFieldInfo& field : DocumentFieldInfos) {
        row.emplace_back(TSqlBytes{entry.Parsed.Fields.*field.Member});
    }
    int64_t read = 0;
    // The inverse of EntryOfRow: Read[i] becomes bit i of the stored integer.
    for (size_t i = 0; i < entry.Parsed.Read.size(); ++i) read |= int64_t{entry.Parsed.Read[i]} << i;
    std::string problems;
    for (const std::string& problem : entry.Parsed.Problems) {
        problems += (problems.empty() ? "" : "\n") + problem;
    }
    row.emplace_back(read);
    row.emplace_back(int64_t{entry.Parsed.Ambiguous});
    row.emplace_back(std::move(problems));
    row.emplace_back(entry.RepeatOf ? TSqlValue(*entry.RepeatOf) : TSqlValue());
    row.emplace_back(entry.SignedBy);
    row.emplace_back(entry.Handling);
    // The first 10 characters of the ISO time, which are its date part.
    row.emplace_back(entry.RegisteredAt.substr(0, 10));
    // Pushed last because Insert takes it with row.back() for register_entry_text.
    row.emplace_back(SearchText(entry.Parsed.Fields));
    return row;
}

} // namespace

TOfficeRegister::TOfficeRegister(std::unique_ptr<TSqlConnection> connection)
    : FConnection(std::move(connection)) {
    // The tables exist before the first statement that uses them.
    PrepareRegisterSchema(*FConnection);
    if (FConnection->Dialect() == TSqlDialect::Sqlite) {
        // Readers and one writer at once: the windows and trelvanic-cli.
        FConnection->Run("PRAGMA journal_mode=WAL");
    }
}

namespace {

// "(?, ?, ?)" for `count` values.
std::string Placeholders(size_t count) {
    std::string list = "(";
    // A count of 0 gives "()".
    for (size_t i = 0; i < count; ++i) list += i ? ", ?" : "?";
    return list + ")";
}

// The earlier entries a chunk's documents may repeat, found in three
// statements: by record, by issuing unit and document number (received),
// by barcode number (sent). The first entry of each key is kept.
struct TKnownEntries {
    // Keyed by direction and record bytes, so the same record registered once as received and once
    // as sent gives two separate keys.
    std::map<std::pair<TDirection, std::string>, int64_t> ByRecord;
    std::map<std::pair<std::string, std::string>, int64_t> ByDocument; // received
    std::map<std::string, int64_t> ByBarcode;                           // sent

    // emplace leaves an existing key alone, so an entry added later in the chunk never replaces an
    // earlier id.
    void Keep(const TRegisterEntry& entry) {
        // An entry with an empty issuing unit or an empty document number is left out of
        // ByDocument, and a sent entry with an empty barcode number is left out of ByBarcode.
        // RegisterChunk applies the same rule when it loads earlier entries.
        ByRecord.emplace(std::pair(entry.Direction, entry.Record), entry.Id);
        const TDocumentFields& fields = entry.Parsed.Fields;
        if (entry.Direction == TDirection::Received) {
            if (!fields.IssuingUnit.empty() && !fields.DocumentNumber.empty())
                ByDocument.emplace(std::pair(fields.IssuingUnit, fields.DocumentNumber), entry.Id);
        } else if (!fields.BarcodeNumber.empty()) {
            ByBarcode.emplace(fields.BarcodeNumber, entry.Id);
        }
    }

    // The entry the document repeats, and how.
    std::optional<std::pair<int64_t, TRegistration>> Match(TDirection direction, const std::string& record,
                                                           const TDocumentFields& fields) const {
        // A matching record is checked first, so a sent document whose record is already
        // registered is AlreadyRegistered and not NumberIssued.
        if (auto same = ByRecord.find(std::pair(direction, record)); same != ByRecord.end())
            return std::pair(same->second, TRegistration::AlreadyRegistered);
        if (direction == TDirection::Received) {
            auto document = ByDocument.find(std::pair(fields.IssuingUnit, fields.DocumentNumber));
            if (document != ByDocument.end()) return std::pair(document->second, TRegistration::AlreadyRegistered);
        } else if (auto number = ByBarcode.find(fields.BarcodeNumber); number != ByBarcode.end()) {
            return std::pair(number->second, TRegistration::NumberIssued);
        }
        return std::nullopt;
    }
};

// The store returns rows in no set order, so the smallest id of each key is kept. For example,
// rows with ids 7 and then 3 for one key leave 3.
template <class TKey>
void Earliest(std::map<TKey, int64_t>& known, TKey key, int64_t id) {
    auto [at, made] = known.emplace(std::move(key), id);
    if (!made) at->second = std::min(at->second, id);
}

} // namespace

std::vector<TRegisterOutcome> TOfficeRegister::RegisterChunk(std::span<const TNewEntry> entries,
                                                             const TRegisterOptions& options) {
    // One time is used for the whole chunk, so every entry in it shares RegisteredAt and its year.
    const std::string at = TimeWithOffset(options.Now ? options.Now : std::time(nullptr));
    std::vector<TParsedRecord> parsed;
    parsed.reserve(entries.size());
    for (const TNewEntry& entry : entries) parsed.push_back(ParseDocumentRecord(entry.Record));

    TKnownEntries known;
    {
        std::vector<TSqlValue> records, units, numbers, barcodes;
        // Each record is looked up. A received document is looked up by unit and number only when
        // both are set, and a sent one by barcode number only when it has one.
        for (size_t i = 0; i < entries.size(); ++i) {
            records.emplace_back(TSqlBytes{entries[i].Record});
            const TDocumentFields& fields = parsed[i].Fields;
            if (entries[i].Direction == TDirection::Received) {
                if (fields.IssuingUnit.empty() || fields.DocumentNumber.empty()) continue;
                units.emplace_back(TSqlBytes{fields.IssuingUnit});
                numbers.emplace_back(TSqlBytes{fields.DocumentNumber});
            } else if (!fields.BarcodeNumber.empty()) {
                barcodes.emplace_back(TSqlBytes{fields.BarcodeNumber});
            }
        }
        for (const TSqlRow& row : FConnection->Run("SELECT id, direction, record FROM register_entries "
                                                   "WHERE record IN " + Placeholders(records.size()),
                                                   records)) {
            Earliest(known.ByRecord,
                     std::pair(DirectionOfName(Text(row[1])).value_or(TDirection::Received), Bytes(row[2])),
                     Integer(row[0]));
        }
        // Both IN lists come from the same documents. The query therefore also returns unit and
        // number pairs that no document asked for, and these are harmless because Match looks up
        // exact pairs.
        if (!units.empty()) {
            // Every unit with every number: the pairs asked for among them.
            std::vector<TSqlValue> params = units;
            params.insert(params.end(), numbers.begin(), numbers.end());
            for (const TSqlRow& row : FConnection->Run(
                     "SELECT id, issuing_unit, document_number FROM register_entries WHERE direction = "
                     "'received' AND issuing_unit IN " + Placeholders(units.size()) +
                         " AND document_number IN " + Placeholders(numbers.size()),
                     params)) {
                Earliest(known.ByDocument, std::pair(Bytes(row[1]), Bytes(row[2])), Integer(row[0]));
            }
        }
        if (!barcodes.empty()) {
            for (const TSqlRow& row : FConnection->Run("SELECT id, barcode_number FROM register_entries "
                                                       "WHERE direction = 'sent' AND barcode_number IN " +
                                                           Placeholders(barcodes.size()),
                                                       barcodes)) {
                Earliest(known.ByBarcode, Bytes(row[1]), Integer(row[0]));
            }
        }
    }

    // The next numbers, read once: no other clerk writes while the
    // transaction is open.
    int64_t lastId = Integer(FConnection->Run("SELECT COALESCE(MAX(id), 0) FROM register_entries").at(0).at(0));
    // The year is the digits before the first '-' of the time.
    const int64_t year = std::stoll(at.substr(0, at.find('-')));
    std::map<TDirection, int64_t> lastSerial;
    // Reads the highest serial for the direction in this year once, the first time that direction
    // is needed, and then counts up. For example, a stored maximum of 41 gives 42 and then 43, and
    // a year with no entries starts at 1.
    const auto nextSerial = [&](TDirection direction) {
        auto last = lastSerial.find(direction);
        if (last == lastSerial.end()) {
            const std::vector<TSqlValue> params{std::string(DirectionName(direction)), year};
            last = lastSerial
                       .emplace(direction, Integer(FConnection
                                                       ->Run("SELECT COALESCE(MAX(serial), 0) FROM register_entries "
                                                             "WHERE direction = ? AND year = ?",
                                                             params)
                                                       .at(0)
                                                       .at(0)))
                       .first;
        }
        return ++last->second;
    };

    std::vector<TRegisterOutcome> outcomes(entries.size());
    std::vector<TRegisterEntry> made;
    std::vector<int64_t> matched;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TNewEntry& entry = entries[i];
        TRegisterEntry fresh;
        // Entries made earlier in this chunk are in known through Keep. A record that appears
        // twice in one batch therefore matches the first copy's new id.
        if (const auto match = known.Match(entry.Direction, entry.Record, parsed[i].Fields)) {
            if (!options.RegisterRepeats) {
                outcomes[i].Result = match->second;
                outcomes[i].Entry.Id = match->first;
                // The full entry is filled in after the insert; for now only its id is recorded.
                matched.push_back(match->first);
                continue;
            }
            fresh.RepeatOf = match->first;
        }
        // Ids continue from the store's maximum read above, one per new entry, with no gaps.
        fresh.Id = ++lastId;
        fresh.Direction = entry.Direction;
        fresh.Year = year;
        fresh.Serial = nextSerial(entry.Direction);
        fresh.RegisteredAt = at;
        fresh.RegisteredBy = options.RegisteredBy;
        fresh.Source = entry.Source;
        fresh.Record = entry.Record;
        fresh.Parsed = std::move(parsed[i]);
        known.Keep(fresh);
        outcomes[i].Entry = fresh;
        made.push_back(std::move(fresh));
    }
    // Runs before Entries below. An id in matched may belong to an entry made in this chunk, and
    // those entries are taken from made instead.
    Insert(made);

    // The entries matched, as they are in the register.
    std::map<int64_t, const TRegisterEntry*> byId;
    // The pointers refer to made and, below, to earlier; both live until the function returns.
    for (const TRegisterEntry& entry : made) byId[entry.Id] = &entry;
    std::sort(matched.begin(), matched.end());
    matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
    // Only ids that are not in made are read back from the store.
    std::erase_if(matched, [&](int64_t id) { return byId.contains(id); });
    const std::vector<TRegisterEntry> earlier = Entries(matched);
    for (const TRegisterEntry& entry : earlier) byId[entry.Id] = &entry;
    for (TRegisterOutcome& outcome : outcomes) {
        // A matched outcome gets the complete entry in place of the id-only placeholder set in the
        // loop.
        if (outcome.Result != TRegistration::Registered) outcome.Entry = *byId.at(outcome.Entry.Id);
    }
    return outcomes;
}

void TOfficeRegister::Insert(std::span<const TRegisterEntry> made) {
    // Rows a statement: SQLite binds at most 32,766 values in one.
    constexpr size_t RowsPerStatement = 200;
    // 11 leading columns, one per document field, then fields_read, ambiguous, problems,
    // repeat_of, signed_by, handling, registered_on and search_text. This must equal the size of
    // RowOfEntry's result.
    constexpr size_t Columns = 11 + DocumentFieldInfos.size() + 8;
    const bool sqlite = FConnection->Dialect() == TSqlDialect::Sqlite;
    // For example, 500 entries are inserted in three statements of 200, 200 and 100 rows.
    for (size_t start = 0; start < made.size(); start += RowsPerStatement) {
        const std::span<const TRegisterEntry> rows =
            made.subspan(start, std::min(RowsPerStatement, made.size() - start));
        std::string sql = "INSERT INTO register_entries (" + EntryColumns() +
                          ", registered_on, search_text) VALUES ";
        std::string text = "INSERT INTO register_entry_text (rowid, search_text) VALUES ";
        std::vector<TSqlValue> params, texts;
        params.reserve(rows.size() * Columns);
        for (const TRegisterEntry& entry : rows) {
            const bool first = &entry == &rows.front();
            sql += (first ? "" : ", ") + Placeholders(Columns);
            text += first ? "(?, ?)" : ", (?, ?)";
            const std::vector<TSqlValue> row = RowOfEntry(entry);
            params.insert(params.end(), row.begin(), row.end());
            // In the text table, rowid is the entry's id, and its search text is the last value of
            // the row.
            texts.emplace_back(entry.Id);
            texts.push_back(row.back());
        }
        FConnection->Run(sql, params);
        // register_entry_text is filled only on SQLite.
        if (sqlite) FConnection->Run(text, texts);
    }
}

std::vector<TRegisterOutcome> TOfficeRegister::Register(
    std::span<const TNewEntry> entries, const TRegisterOptions& options,
    const std::function<void(std::span<const TRegisterOutcome>)>& committed) {
    std::vector<TRegisterOutcome> outcomes;
    outcomes.reserve(entries.size());
    // For example, 1,200 entries run as three transactions of 500, 500 and 200.
    for (size_t start = 0; start < entries.size(); start += EntriesPerTransaction) {
        const size_t count = std::min(entries.size() - start, EntriesPerTransaction);
        TWriteTransaction transaction(*FConnection);
        std::vector<TRegisterOutcome> chunk = RegisterChunk(entries.subspan(start, count), options);
        // If RegisterChunk throws, Commit is never reached and the exception leaves Register, so
        // only the outcomes of earlier chunks have been reported to committed.
        transaction.Commit();
        outcomes.insert(outcomes.end(), std::make_move_iterator(chunk.begin()),
                        std::make_move_iterator(chunk.end()));
        // subspan(start) is exactly the chunk that has just been committed, because outcomes held
        // only earlier chunks before the insert.
        if (committed) committed(std::span(outcomes).subspan(start));
    }
    return outcomes;
}

TRegisterOutcome TOfficeRegister::Preview(const TNewEntry& entry, const TRegisterOptions& options) {
    // The registration itself, rolled back: the answer is the one Register gives.
    TWriteTransaction transaction(*FConnection);
    // Commit is never called here, so the rows RegisterChunk writes are not kept.
    return RegisterChunk(std::span(&entry, 1), options).at(0);
}

std::optional<std::string> TOfficeRegister::LastBarcodeNumber(TDirection direction) {
    // The empty bytes value excludes empty barcode numbers. A NULL barcode number never satisfies
    // <> in SQL, so those rows are excluded too.
    const std::vector<TSqlValue> params{std::string(DirectionName(direction)), TSqlBytes{}};
    const std::vector<TSqlRow> rows = FConnection->Run(
        "SELECT barcode_number FROM register_entries WHERE direction = ? AND barcode_number <> ? "
        "ORDER BY id DESC LIMIT 1",
        params);
    if (rows.empty()) return std::nullopt;
    return Bytes(rows[0].at(0));
}

std::vector<TRegisterEntry> TOfficeRegister::Entries(std::span<const int64_t> ids) {
    // Returning early here avoids building an "IN ()" statement.
    if (ids.empty()) return {};
    const std::vector<TSqlValue> params(ids.begin(), ids.end());
    std::vector<TRegisterEntry> entries;
    // There is no ORDER BY, so the rows are not in the order of `ids`. RegisterChunk looks them up
    // by id.
    for (const TSqlRow& row : FConnection->Run("SELECT " + EntryColumns() + " FROM register_entries WHERE id IN " +
                                                   Placeholders(ids.size()),
                                               params)) {
        entries.push_back(EntryOfRow(row));
    }
    return entries;
}

std::optional<TRegisterEntry> TOfficeRegister::Entry(int64_t id) {
    const TSqlValue param = id;
    const std::vector<TSqlRow> rows = FConnection->Run(
        "SELECT " + EntryColumns() + " FROM register_entries WHERE id = ?", std::span(&param, 1));
    if (rows.empty()) return std::nullopt;
    return EntryOfRow(rows[0]);
}

std::vector<TRegisterEntry> TOfficeRegister::List(const TRegisterFilter& filter) {
    // The same condition builder as Count, so Count gives the number of rows List would return for
    // a filter.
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
    // The entry is read, the history ids are chosen and the changes are written inside one write
    // transaction, so MAX(id) + 1 stays unique.
    TWriteTransaction transaction(*FConnection);
    std::optional<TRegisterEntry> entry = Entry(id);
    // Returns before Commit, so nothing is written for an id that does not exist.
    if (!entry) return std::nullopt;
    const std::string at = TimeWithOffset(options.Now ? options.Now : std::time(nullptr));
    int64_t lastHistory =
        Integer(FConnection->Run("SELECT COALESCE(MAX(id), 0) FROM register_history").at(0).at(0));
    const auto change = [&](const char* what, std::string& now, const std::optional<std::string>& to) {
        // A note that was not given, or that is unchanged, writes neither a history row nor an
        // update.
        if (!to || *to == now) return;
        const std::vector<TSqlValue> history{++lastHistory, id, at, options.RegisteredBy,
                                             std::string(what), now, *to};
        FConnection->Run("INSERT INTO register_history (id, entry_id, changed_at, changed_by, what, "
                         "old_value, new_value) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         history);
        const std::vector<TSqlValue> update{*to, id};
        // `what` is always one of the two column names passed below, so it can be placed directly
        // in the statement text.
        FConnection->Run("UPDATE register_entries SET " + std::string(what) + " = ? WHERE id = ?",
                         update);
        // Updates the entry that is returned, so it shows the new value without reading it again.
        now = *to;
    };
    // When both notes change, signed_by gets the lower history id, so History lists it first.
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
        // The fields are in the order the SELECT names them: time, user, column, old value, new
        // value.
        items.push_back({Text(row.at(0)), Text(row.at(1)), Text(row.at(2)), Text(row.at(3)),
                         Text(row.at(4))});
    }
    return items;
}

std::string CurrentUserName() {
#ifndef _WIN32
    // Looks up the name of the real user id in the password database. When there is no such
    // record, or on Windows, the result is an empty string.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_name) return user->pw_name;
#endif
    return {};
}
