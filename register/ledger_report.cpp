/*
 * Renders register entries four ways: a tab-separated line per entry for a terminal, a labelled
 * block for one entry with its note history, a JSON array, and spreadsheet rows written here as
 * CSV. Every field value passes through FieldText, which decodes code page 936 to UTF-8 and shows
 * control characters and invalid bytes as \xNN. LedgerColumns and LedgerCells share one column
 * order, which LedgerCsv and the workbook writer both depend on. Parsed.Read decides whether a
 * field shows its value or a placeholder: empty, null or "(not read)".
 */
#include "ledger_report.h"

#include "csv_cell.h"
#include "hex_text.h"
#include "json_text.h"
#include "unicode_text.h"

namespace {

// Reads the field's bytes through the member pointer in DocumentFieldInfos and decodes them with
// RecordText. A field the parser did not read is empty, so it gives "".
std::string FieldText(const TRegisterEntry& entry, size_t field) {
    return RecordText(entry.Parsed.Fields.*DocumentFieldInfos[field].Member);
}

// Cuts at the first CR or LF, so "Title\r\nmore" gives "Title". With neither, find_first_of
// returns npos and the whole text is kept.
std::string FirstLine(std::string text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string SourceText(const TEntrySource& source) {
    std::string text(SourceKindName(source.Kind));
    if (!source.File.empty()) text += " \"" + ShownText(source.File) + "\"";
    if (source.Page) text += " page " + std::to_string(source.Page);
    if (source.Row) text += " row " + std::to_string(source.Row);
    return text;
}

// As the paper ledger says it.
std::string SourceCell(const TEntrySource& source) {
    // Indexed by the kind's numeric value, so these six words must stay in the same order as the
    // source kinds.
    static constexpr std::string_view Kinds[] = {"导出", "批量生成", "盖章", "扫描",
                                                 "扫描枪", "命令行"};
    std::string text(Kinds[static_cast<size_t>(source.Kind)]);
    if (!source.File.empty()) text += "“" + source.File + "”";
    if (source.Page) text += "第" + std::to_string(source.Page) + "页";
    if (source.Row) text += "第" + std::to_string(source.Row) + "行";
    return text;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view separator) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : std::string(separator)) + line;
    return text;
}

} // namespace

std::string LedgerText(const std::vector<TRegisterEntry>& entries) {
    std::string text;
    for (const TRegisterEntry& entry : entries) {
        // Uses fields 0, 1, 3 and 5, with the title cut to its first line so each entry stays on
        // one line. An unread field still gives an empty column, so every entry has the same
        // number of tabs.
        text += std::to_string(entry.Id) + "\t" + std::string(DirectionName(entry.Direction)) + "\t" +
                LedgerNumber(entry) + "\t" + entry.RegisteredAt + "\t" + FieldText(entry, 0) + "\t" +
                FieldText(entry, 1) + "\t" + FieldText(entry, 3) + "\t" +
                FirstLine(FieldText(entry, 5)) + (entry.RepeatOf ? "\t(repeat)" : "") + "\n";
    }
    return text;
}

std::string EntryText(const TRegisterEntry& entry, const std::vector<THistoryItem>& history) {
    std::string text = "entry " + std::to_string(entry.Id) + ", " +
                       std::string(DirectionName(entry.Direction)) + " " + LedgerNumber(entry) + "\n";
    text += "  registered: " + entry.RegisteredAt +
            (entry.RegisteredBy.empty() ? "" : " by " + ShownText(entry.RegisteredBy)) + "\n";
    text += "  source: " + SourceText(entry.Source) + "\n";
    if (entry.RepeatOf) text += "  repeat of entry " + std::to_string(*entry.RepeatOf) + "\n";
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        std::string value = entry.Parsed.Read[f] ? FieldText(entry, f) : "(not read)";
        // Each CR LF becomes a newline and six spaces, so continuation lines stand under the
        // value, and at += 7 steps past the inserted text. For example, "a\r\nb" becomes "a\n
        // b". A lone CR or LF is left as it is.
        for (size_t at = value.find("\r\n"); at != std::string::npos; at = value.find("\r\n", at))
            value.replace(at, 2, "\n      "), at += 7;
        text += "  " + std::string(DocumentFieldInfos[f].Label) + "：" + value + "\n";
    }
    for (const std::string& problem : entry.Parsed.Problems) text += "  ! " + problem + "\n";
    text += "  签收人：" + ShownText(entry.SignedBy) + "\n";
    text += "  办理情况：" + ShownText(entry.Handling) + "\n";
    text += "  record: " + RecordText(entry.Record) + "\n";
    for (const THistoryItem& item : history) {
        text += "  " + item.ChangedAt + " " + ShownText(item.ChangedBy) + ": " + item.What + " \"" +
                ShownText(item.Before) + "\" -> \"" + ShownText(item.After) + "\"\n";
    }
    return text;
}

std::string LedgerJson(const std::vector<TRegisterEntry>& entries) {
    std::string json = "[";
    for (size_t e = 0; e < entries.size(); ++e) {
        const TRegisterEntry& entry = entries[e];
        // Zero stands for no page or row, as in SourceText, so it is written as null.
        const auto number = [](int64_t value) { return value ? std::to_string(value) : "null"; };
        json += e == 0 ? "\n" : ",\n";
        // The record goes out as hex so its bytes survive exactly, including any that are not
        // valid code page 936. The fields below carry the decoded text.
        json += "  {\"entry\": " + std::to_string(entry.Id) + ", \"direction\": \"" +
                std::string(DirectionName(entry.Direction)) + "\", \"year\": " +
                std::to_string(entry.Year) + ", \"serial\": " + std::to_string(entry.Serial) +
                ", \"number\": \"" + LedgerNumber(entry) + "\", \"time\": " +
                JsonString(entry.RegisteredAt) + ", \"registered_by\": " +
                JsonString(entry.RegisteredBy) + ",\n   \"source\": {\"kind\": \"" +
                std::string(SourceKindName(entry.Source.Kind)) + "\", \"file\": " +
                (entry.Source.File.empty() ? "null" : JsonString(entry.Source.File)) +
                ", \"page\": " + number(entry.Source.Page) + ", \"row\": " +
                number(entry.Source.Row) + "},\n   \"record_hex\": \"" + ToHex(entry.Record) +
                "\", \"ambiguous\": " + (entry.Parsed.Ambiguous ? "true" : "false") +
                ",\n   \"fields\": {";
        for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
            // Keys are each field's Name, not its Label. An unread field is null rather than "",
            // so a consumer can tell it apart from an empty value.
            json += (f == 0 ? "" : ", ") + JsonString(DocumentFieldInfos[f].Name) + ": " +
                    (entry.Parsed.Read[f] ? JsonString(FieldText(entry, f)) : "null");
        }
        json += "},\n   \"problems\": [";
        for (size_t p = 0; p < entry.Parsed.Problems.size(); ++p)
            json += (p == 0 ? "" : ", ") + JsonString(entry.Parsed.Problems[p]);
        json += "], \"repeat_of\": " + (entry.RepeatOf ? std::to_string(*entry.RepeatOf) : "null") +
                ", \"signed_by\": " + JsonString(entry.SignedBy) +
                ", \"handling\": " + JsonString(entry.Handling) + "}";
    }
    // An empty register gives "[]\n". Otherwise each entry starts on its own line after "[" or
    // ",".
    return json + (entries.empty() ? "]\n" : "\n]\n");
}

std::vector<std::string> LedgerColumns() {
    // Six leading columns, then one per field in DocumentFieldInfos order, then four trailing
    // ones. LedgerCells must push its cells in this same order.
    std::vector<std::string> columns{"序号", "收发", "编号", "登记时间", "登记人", "来源"};
    for (const TDocumentFieldInfo& field : DocumentFieldInfos) columns.emplace_back(field.Label);
    for (const char* column : {"问题", "重复登记", "签收人", "办理情况"}) columns.emplace_back(column);
    return columns;
}

std::vector<std::string> LedgerCells(const TRegisterEntry& entry) {
    // Column 0 is the Id, which the workbook writes itself as a number before starting its string
    // cells at column 1. Any direction other than Sent is shown as 收文.
    std::vector<std::string> cells{std::to_string(entry.Id),
                                   entry.Direction == TDirection::Sent ? "发文" : "收文",
                                   LedgerNumber(entry), entry.RegisteredAt, entry.RegisteredBy,
                                   SourceCell(entry.Source)};
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        cells.push_back(entry.Parsed.Read[f] ? FieldText(entry, f) : "");
    }
    cells.push_back(Joined(entry.Parsed.Problems, " "));
    cells.push_back(entry.RepeatOf ? "重复登记，见序号" + std::to_string(*entry.RepeatOf) : "");
    cells.push_back(entry.SignedBy);
    cells.push_back(entry.Handling);
    return cells;
}

std::string LedgerCsv(const std::vector<TRegisterEntry>& entries) {
    const auto row = [](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) line += (c ? "," : "") + CsvCell(cells[c]);
        return line + "\r\n";
    };
    // The byte order mark comes once, before the header row. Header and entry rows are built by
    // the same lambda, so every cell goes through CsvCell and every row ends in CR LF.
    std::string csv = "\xEF\xBB\xBF" + row(LedgerColumns());
    for (const TRegisterEntry& entry : entries) csv += row(LedgerCells(entry));
    return csv;
}
