/*
 * Turns a register filter into SQL text and bound parameters. ConditionOf builds a WHERE clause
 * whose ? placeholders line up, in order, with the Params it appends, and OrderOf adds sorting and
 * paging. Only the text search differs by dialect: it uses PostgreSQL's trigram-indexed ILIKE,
 * SQLite's FTS5 trigram table, or a plain substring test for short text.
 */
#include "register_filter.h"

#include "register_schema.h"

namespace {

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "公文" is six bytes but two
// characters, too short for the trigram index.
size_t CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// A phrase of the trigram index: quotes doubled, inside quotes.
std::string PhraseOf(std::string_view text) {
    std::string phrase = "\"";
    for (const char c : text) {
        phrase += c;
        if (c == '"') phrase += '"';
    }
    return phrase + "\"";
}

// A LIKE pattern that finds the text anywhere, its wildcards taken literally.
std::string ContainingPattern(std::string_view text) {
    std::string pattern = "%";
    for (const char c : text) {
        // Backslash is PostgreSQL's default LIKE escape, so "50%" becomes "%50\%%" and matches
        // only a literal percent sign.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

} // namespace

TSqlCondition ConditionOf(const TRegisterFilter& filter, TSqlDialect dialect) {
    TSqlCondition condition;
    std::vector<std::string> terms;
    if (filter.Direction) {
        terms.push_back("direction = ?");
        condition.Params.emplace_back(std::string(DirectionName(*filter.Direction)));
    }
    if (!filter.From.empty()) {
        terms.push_back("registered_on >= ?");
        condition.Params.emplace_back(filter.From);
    }
    if (!filter.To.empty()) {
        terms.push_back("registered_on <= ?");
        condition.Params.emplace_back(filter.To);
    }
    for (const auto& [field, value] : filter.Fields) {
        // Column names come from FieldColumns, never from the caller, and at() throws on an index
        // outside DocumentFieldInfos. Values are bound as bytes to match the BLOB/BYTEA columns.
        terms.push_back(FieldColumns().at(field) + " = ?");
        condition.Params.emplace_back(TSqlBytes{value});
    }
    if (!filter.Text.empty()) {
        if (dialect == TSqlDialect::Postgres) {
            // pg_trgm's index serves ILIKE.
            terms.push_back("search_text ILIKE ?");
            condition.Params.emplace_back(ContainingPattern(filter.Text));
        } else if (CharacterCount(filter.Text) >= 3) {
            terms.push_back("id IN (SELECT rowid FROM register_entry_text WHERE "
                            "register_entry_text MATCH ?)");
            condition.Params.emplace_back(PhraseOf(filter.Text));
        } else {
            // Shorter than a trigram: the index cannot serve it.
            terms.push_back("instr(lower(search_text), lower(?)) > 0");
            condition.Params.emplace_back(filter.Text);
        }
    }
    // The first term gets WHERE and the rest get AND. With no terms, Where stays empty and the
    // query is unfiltered.
    for (size_t i = 0; i < terms.size(); ++i) condition.Where += (i ? " AND " : " WHERE ") + terms[i];
    return condition;
}

std::string OrderOf(const TRegisterFilter& filter, TSqlDialect dialect) {
    const std::string way = filter.Descending ? " DESC" : "";
    std::string order;
    switch (filter.Order) {
    case TRegisterOrder::Number:
        order = " ORDER BY direction" + way + ", year" + way + ", serial" + way;
        break;
    case TRegisterOrder::Registered:
        order = " ORDER BY id" + way;
        break;
    case TRegisterOrder::DocumentDate:
        order = " ORDER BY document_date" + way + ", id" + way;
        break;
    }
    if (filter.Limit >= 0) order += " LIMIT " + std::to_string(filter.Limit);
    if (filter.Offset > 0) {
        // SQLite accepts OFFSET only after a LIMIT, where -1 means no limit; PostgreSQL takes ALL
        // for the same thing.
        if (filter.Limit < 0) order += dialect == TSqlDialect::Sqlite ? " LIMIT -1" : " LIMIT ALL";
        order += " OFFSET " + std::to_string(filter.Offset);
    }
    return order;
}
