/*
 * Maps each header cell of a table to a document field's index and checks a row's cells against
 * those fields. FieldColumns reads each header through FieldOf, which strips blanks and a trailing
 * colon or asterisk. FieldOf then compares the rest with the documents' column's names, then with
 * each field's label, name and option name. CheckRowCells takes the columns FieldColumns returned.
 */
#include "batch_columns.h"

#include "ascii_text.h"
#include "document_fields.h"
#include "exception.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // Blanks are cut at both ends; an all-blank text becomes empty.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The label as the window prints it, "条码编号*：", without its decorations.
std::string_view Undecorated(std::string_view header) {
    header = Trimmed(header);
    // Each decoration is removed at most once, in this order: "条码编号*：" loses the full-width colon,
    // then the asterisk, giving "条码编号".
    for (const std::string_view end : {"：", ":", "*", "＊"})
        if (header.ends_with(end)) header = Trimmed(header.substr(0, header.size() - end.size()));
    return header;
}

// "DocumentTitle" -> "document-title".
std::string OptionName(std::string_view name) {
    std::string option;
    for (const char c : name) {
        // Only ASCII capitals start a new word and other bytes, UTF-8 included, are copied as they
        // are, so "BarcodeNumber" gives "barcode-number".
        if (c >= 'A' && c <= 'Z') {
            if (!option.empty()) option += '-';
            option += AsciiLower(c);
        } else {
            option += c;
        }
    }
    return option;
}

std::optional<size_t> FieldOf(std::string_view header) {
    const std::string_view name = Undecorated(header);
    for (const std::string_view document : {"公文", "公文文件", "fields-from", "FieldsFrom"})
        if (name == document) return DocumentColumn;
    for (size_t i = 0; i < DocumentFieldInfos.size(); ++i) {
        const TDocumentFieldInfo& field = DocumentFieldInfos[i];
        // The first field whose label, name or option name matches exactly wins; case matters.
        if (name == field.Label || name == field.Name || name == OptionName(field.Name)) return i;
    }
    return std::nullopt;
}

} // namespace

std::vector<size_t> FieldColumns(const std::vector<std::string>& header, bool ignoreUnknown) {
    std::vector<size_t> columns;
    std::vector<std::string> unknown;
    // One flag a field, plus one for DocumentColumn, whose value DocumentFieldInfos.size() is the
    // last index.
    std::vector<bool> named(DocumentFieldInfos.size() + 1, false);
    for (size_t column = 0; column < header.size(); ++column) {
        const std::optional<size_t> field = FieldOf(header[column]);
        // An unknown header still takes a place in columns, so indexes keep matching the cells.
        if (!field) {
            unknown.push_back(header[column]);
            columns.push_back(IgnoredColumn);
            continue;
        }
        // A repeated field throws at once, before any unknown header is reported.
        if (named[*field])
            throw Exception(
                "The table names " +
                (*field == DocumentColumn
                     ? std::string("the documents' column")
                     : "the field \"" + std::string(DocumentFieldInfos[*field].Label) + "\"") +
                " twice.");
        named[*field] = true;
        columns.push_back(*field);
    }
    // Unknown headers are gathered over the whole header, so one error names them all.
    if (!unknown.empty() && !ignoreUnknown) {
        std::string listed;
        for (const std::string& name : unknown) listed += (listed.empty() ? "\"" : ", \"") + name + "\"";
        throw TUnknownColumns(
            std::move(unknown),
            "The table's header names no field in " + listed +
                ". Columns are named by the window's labels (\"条码编号\") or the option names "
                "(\"barcode-number\"), and the official documents' column \"公文\".");
    }
    return columns;
}

void CheckRowCells(const TTableRow& row, const std::vector<size_t>& columns) {
    if (!row.Problem.empty()) throw Exception(row.Problem);
    for (size_t cell = 0; cell < row.Cells.size() && cell < columns.size(); ++cell) {
        // Skips the documents' column, ignored columns and empty cells, and the loop bound skips
        // cells past the header; only secrecy level and urgency have fixed lists, so other fields
        // pass.
        if (columns[cell] >= DocumentColumn || row.Cells[cell].empty()) continue;
        const TDocumentFieldInfo& field = DocumentFieldInfos[columns[cell]];
        std::span<const std::string_view> allowed;
        if (field.Member == &TDocumentFields::SecrecyLevel) allowed = SecrecyLevels;
        if (field.Member == &TDocumentFields::Urgency) allowed = UrgencyLevels;
        if (allowed.empty() ||
            std::find(allowed.begin(), allowed.end(), row.Cells[cell]) != allowed.end())
            continue;
        std::string listed;
        // Each allowed value is listed once, at its first place.
        for (const std::string_view value : allowed)
            if (listed.find("\"" + std::string(value) + "\"") == std::string::npos)
                listed += (listed.empty() ? "\"" : ", \"") + std::string(value) + "\"";
        throw Exception(
            "The field \"" + std::string(field.Label) + "\" holds \"" + row.Cells[cell] +
            "\", which is none of the values the window offers: " + listed + ", or empty.");
    }
}
