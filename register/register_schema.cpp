/*
 * Creates and checks the register's tables in SQLite or PostgreSQL. PrepareRegisterSchema works
 * inside one write transaction. It lists the tables, then either creates the first schema and
 * stores its version when register_info is absent, or reads the stored version and refuses a
 * damaged or newer register. FieldColumns derives the field columns once from DocumentFieldInfos
 * names, and the filter code uses the same list, so the table and the queries agree. In both
 * dialects, triggers raise an error on any deletion.
 */
#include "register_schema.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// "BarcodeNumber" -> "barcode_number".
std::string ColumnOfName(std::string_view name) {
    // Each capital after the first gets its own underscore, so consecutive capitals such as "ABC"
    // would give a_b_c.
    std::string column;
    for (const char c : name) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!column.empty()) column += '_';
            column += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            column += c;
        }
    }
    return column;
}

std::string EntriesTable(TSqlDialect dialect) {
    const bool sqlite = dialect == TSqlDialect::Sqlite;
    const std::string bytes = sqlite ? "BLOB" : "BYTEA";
    std::string fields;
    // One NOT NULL byte column per document field, in DocumentFieldInfos order, placed between
    // record and fields_read.
    for (const std::string& column : FieldColumns()) fields += "  " + column + " " + bytes + " NOT NULL,\n";
    // In SQLite an INTEGER PRIMARY KEY is the row's own number, which the
    // text index refers to.
    return "CREATE TABLE register_entries (\n"
           "  id " + std::string(sqlite ? "INTEGER" : "BIGINT") + " PRIMARY KEY,\n"
           "  direction TEXT NOT NULL CHECK (direction IN ('sent', 'received')),\n"
           "  year BIGINT NOT NULL,\n"
           "  serial BIGINT NOT NULL,\n"
           "  registered_at TEXT NOT NULL,\n"
           "  registered_on TEXT NOT NULL,\n"
           "  registered_by TEXT NOT NULL,\n"
           "  source_kind TEXT NOT NULL,\n"
           "  source_file TEXT NOT NULL,\n"
           "  source_page BIGINT NOT NULL,\n"
           "  source_row BIGINT NOT NULL,\n"
           "  record " + bytes + " NOT NULL,\n" + fields +
           "  fields_read BIGINT NOT NULL,\n"
           "  ambiguous BIGINT NOT NULL,\n"
           "  problems TEXT NOT NULL,\n"
           "  repeat_of BIGINT REFERENCES register_entries (id),\n"
           "  signed_by TEXT NOT NULL DEFAULT '',\n"
           "  handling TEXT NOT NULL DEFAULT '',\n"
           "  search_text TEXT NOT NULL,\n"
           "  UNIQUE (direction, year, serial)\n"
           ");\n";
}

// Version 1: entries, their history, and the index of their text. Nothing
// is ever deleted: the server refuses it.
std::string FirstSchema(TSqlDialect dialect) {
    const bool sqlite = dialect == TSqlDialect::Sqlite;
    // The indexes serve lookups by direction with the exact record bytes, by direction with
    // issuing unit and document number, by direction with barcode number, and the registered_on
    // date range the filter uses.
    std::string schema = "CREATE TABLE register_info (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n" +
                         EntriesTable(dialect) +
                         "CREATE INDEX register_entries_record ON register_entries (direction, record);\n"
                         "CREATE INDEX register_entries_document ON register_entries "
                         "(direction, issuing_unit, document_number);\n"
                         "CREATE INDEX register_entries_barcode ON register_entries "
                         "(direction, barcode_number);\n"
                         "CREATE INDEX register_entries_date ON register_entries (registered_on);\n"
                         "CREATE TABLE register_history (\n"
                         "  id BIGINT PRIMARY KEY,\n"
                         "  entry_id BIGINT NOT NULL REFERENCES register_entries (id),\n"
                         "  changed_at TEXT NOT NULL,\n"
                         "  changed_by TEXT NOT NULL,\n"
                         "  what TEXT NOT NULL,\n"
                         "  old_value TEXT NOT NULL,\n"
                         "  new_value TEXT NOT NULL\n"
                         ");\n"
                         "CREATE INDEX register_history_entry ON register_history (entry_id);\n";
    if (sqlite) {
        // Substrings of Chinese text: every three characters indexed.
        schema += "CREATE VIRTUAL TABLE register_entry_text USING fts5(search_text, tokenize='trigram');\n";
        // SQLite has no TRUNCATE statement, so a BEFORE DELETE trigger that aborts is enough to
        // guard each table.
        for (const char* table : {"register_entries", "register_history"}) {
            schema += std::string("CREATE TRIGGER ") + table + "_kept BEFORE DELETE ON " + table +
                      " BEGIN SELECT RAISE(ABORT, 'the register keeps every entry'); END;\n";
        }
    } else {
        // pg_trgm's GIN index on search_text lets the filter's ILIKE '%...%' use an index. IF NOT
        // EXISTS tolerates a database where the extension is already installed.
        schema += "CREATE EXTENSION IF NOT EXISTS pg_trgm;\n"
                  "CREATE INDEX register_entries_text ON register_entries "
                  "USING gin (search_text gin_trgm_ops);\n"
                  "CREATE FUNCTION register_keeps_every_entry() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN RAISE EXCEPTION 'the register keeps every entry'; END $$;\n";
        // FOR EACH STATEMENT is needed because TRUNCATE fires only statement-level triggers; a
        // row-level trigger would let TRUNCATE empty the table.
        for (const char* table : {"register_entries", "register_history"}) {
            schema += std::string("CREATE TRIGGER ") + table + "_kept BEFORE DELETE OR TRUNCATE ON " +
                      table + " FOR EACH STATEMENT EXECUTE FUNCTION register_keeps_every_entry();\n";
        }
    }
    return schema;
}

std::vector<std::string> TablesOf(TSqlConnection& connection) {
    const std::vector<TSqlRow> rows = connection.Run(
        connection.Dialect() == TSqlDialect::Sqlite
            ? "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"
            : "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()");
    std::vector<std::string> tables;
    // std::get throws if a name comes back as anything but text.
    for (const TSqlRow& row : rows) tables.push_back(std::get<std::string>(row.at(0)));
    return tables;
}

std::optional<int64_t> VersionOf(TSqlConnection& connection) {
    const std::vector<TSqlRow> rows =
        connection.Run("SELECT value FROM register_info WHERE key = 'schema_version'");
    if (rows.empty()) return std::nullopt;
    const std::string& text = std::get<std::string>(rows[0].at(0));
    int64_t version = 0;
    for (const char c : text) {
        // Only plain decimal digits are accepted. Checking the bound before each multiplication
        // keeps the value from overflowing, so a twenty-digit text returns nullopt instead of
        // wrapping.
        if (c < '0' || c > '9' || version > 1'000'000) return std::nullopt;
        version = version * 10 + (c - '0');
    }
    // An empty value counts as unreadable, not as version 0.
    return text.empty() ? std::nullopt : std::optional(version);
}

} // namespace

const std::array<std::string, DocumentFieldInfos.size()>& FieldColumns() {
    // Built once on first call; C++ static initialization makes that thread-safe, and the returned
    // reference stays valid for the program's life.
    static const std::array<std::string, DocumentFieldInfos.size()> columns = [] {
        std::array<std::string, DocumentFieldInfos.size()> made;
        for (size_t i = 0; i < made.size(); ++i) made[i] = ColumnOfName(DocumentFieldInfos[i].Name);
        return made;
    }();
    return columns;
}

void PrepareRegisterSchema(TSqlConnection& connection) {
    // Listing the tables and creating them happen in one write transaction, so no other writer can
    // slip in between the check and the creation.
    TWriteTransaction transaction(connection);
    const std::vector<std::string> tables = TablesOf(connection);
    const auto has = [&](std::string_view table) {
        return std::find(tables.begin(), tables.end(), table) != tables.end();
    };
    if (!has("register_info")) {
        // An SQLite file is the register's own; a PostgreSQL database may
        // hold other tables, but none of the register's names.
        const bool foreign =
            connection.Dialect() == TSqlDialect::Sqlite
                ? !tables.empty()
                : std::any_of(tables.begin(), tables.end(), [](const std::string& table) {
                      // Any register_ table without register_info is treated as another program's
                      // data or a half-made register, and is refused rather than overwritten.
                      return table.starts_with("register_");
                  });
        if (foreign) {
            throw TStoreError("The store \"" + connection.Name() +
                              "\" holds other data and is not a Trelvanic register: give the "
                              "register a file or database of its own.");
        }
        connection.RunScript(FirstSchema(connection.Dialect()));
        // The version is stored as text, which VersionOf parses back digit by digit.
        const TSqlValue version = std::to_string(RegisterSchemaVersion);
        connection.Run("INSERT INTO register_info (key, value) VALUES ('schema_version', ?)",
                       std::span(&version, 1));
        transaction.Commit();
        return;
    }
    const std::optional<int64_t> version = VersionOf(connection);
    // register_info exists but has no usable schema_version row, for example an empty or
    // non-numeric value.
    if (!version) {
        throw TStoreError("The register \"" + connection.Name() +
                          "\" is damaged: it does not say which version it is.");
    }
    // An older or equal version is accepted; a newer one is refused before anything is written.
    if (*version > RegisterSchemaVersion) {
        throw TStoreError("The register \"" + connection.Name() + "\" was made by a newer Trelvanic (its version " +
                          std::to_string(*version) + ", this program reads up to " +
                          std::to_string(RegisterSchemaVersion) +
                          "): use the newer program; the register is left as it is.");
    }
    // Upgrades from older versions go here, each a script run in this one
    // transaction; there is none yet.
    transaction.Commit();
}
