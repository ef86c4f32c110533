#include "worksheet_reader.h"

#include "cell_reference.h"
#include "file_error.h"
#include "workbook_names.h"
#include "workbook_text.h"
#include "xml_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace {

class TWorksheetReader final : public TXmlHandler {
public:
    TWorksheetReader(std::string_view partName, const TSharedStrings* strings,
                     TTableAssembler& assembler)
        : PartName(partName), Strings(strings), Assembler(assembler) {}

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (IsSheetElement(name, "sheetData")) {
            InSheetData = true;
        } else if (InSheetData && IsSheetElement(name, "row")) {
            StartRow(attributes);
        } else if (InRow && IsSheetElement(name, "c")) {
            StartCell(attributes);
        } else if (InCell && IsSheetElement(name, "v")) {
            InValue = true;
        } else if (InCell && IsSheetElement(name, "is")) {
            InInline = true;
        } else if (InInline && IsSheetElement(name, "rPh")) {
            ++Phonetic;
        } else if (InInline && Phonetic == 0 && IsSheetElement(name, "t")) {
            InInlineText = true;
        }
    }

    void EndElement(const TXmlName& name) override {
        if (IsSheetElement(name, "sheetData")) {
            InSheetData = false;
        } else if (InRow && IsSheetElement(name, "row")) {
            EndRow();
        } else if (InCell && IsSheetElement(name, "c")) {
            EndCell();
        } else if (IsSheetElement(name, "v")) {
            InValue = false;
        } else if (IsSheetElement(name, "is")) {
            InInline = false;
        } else if (IsSheetElement(name, "rPh") && Phonetic > 0) {
            --Phonetic;
        } else if (IsSheetElement(name, "t")) {
            InInlineText = false;
        }
    }

    void Text(std::string_view text) override {
        if (InValue)
            Value += text;
        else if (InInlineText)
            Inline += text;
    }

private:
    [[noreturn]] void ThrowDamaged(const std::string& what) const {
        throw TFileError("workbook",
                          "is damaged: in its part " + std::string(PartName) + ", " + what + ".");
    }

    void StartRow(const TXmlAttributes& attributes) {
        const std::optional<std::string_view> r = attributes.Plain("r");
        const std::optional<size_t> number = r ? ParseRowNumber(*r) : std::optional(LastRow + 1);
        if (!number || *number > MaxSheetRows)
            ThrowDamaged("a row has the number \"" + std::string(r.value_or("")) + "\"");
        if (*number <= LastRow) {
            ThrowDamaged("row " + std::to_string(*number) + " comes after row " +
                         std::to_string(LastRow));
        }
        Row = *number;
        LastRow = *number;
        LastColumn.reset();
        Cells.clear();
        InRow = true;
    }

    void StartCell(const TXmlAttributes& attributes) {
        const std::optional<std::string_view> r = attributes.Plain("r");
        const std::optional<size_t> column =
            r ? ColumnOfReference(*r) : std::optional(LastColumn ? *LastColumn + 1 : 0);
        if (!column || *column >= MaxSheetColumns)
            ThrowDamaged("row " + std::to_string(Row) + " has a cell named \"" +
                         std::string(r.value_or("")) + "\"");
        if (LastColumn && *column <= *LastColumn) {
            ThrowDamaged("cell " + CellName(*column, Row) + " comes after cell " +
                         CellName(*LastColumn, Row));
        }
        Column = *column;
        LastColumn = *column;
        Type = attributes.Plain("t").value_or("n");
        Value.clear();
        Inline.clear();
        Phonetic = 0;
        InCell = true;
    }

    void EndCell() {
        InCell = InValue = InInline = InInlineText = false;
        std::string text = CellText();
        if (text.empty()) return; // formatted but empty: no text, no width
        if (Column >= Assembler.Limits().MaxColumns) Assembler.ThrowTooManyColumns(Row);
        Assembler.CheckCellBytes(text.size(), Column, Row);
        if (Cells.size() <= Column) Cells.resize(Column + 1);
        Cells[Column] = std::move(text);
    }

    std::string CellText() const {
        if (Type == "s") {
            if (Value.empty()) return {};
            const std::optional<size_t> index = SharedIndex(Value);
            if (!index) ThrowDamaged("cell " + CellName(Column, Row) + " names no shared string");
            if (!Strings || *index >= Strings->Size()) {
                ThrowDamaged("cell " + CellName(Column, Row) + " refers to shared string " +
                             std::to_string(*index) + ", but the workbook has " +
                             (Strings ? "only " + std::to_string(Strings->Size())
                                      : std::string("no shared strings")));
            }
            return std::string((*Strings)[*index]);
        }
        if (Type == "inlineStr") return WorkbookText(Inline);
        if (Type == "str") return WorkbookText(Value);
        if (Type == "b") {
            if (Value == "1") return "TRUE";
            if (Value == "0") return "FALSE";
        }
        // Numbers, errors ("#N/A") and dates of the strict form, as written.
        return Value;
    }

    static std::optional<size_t> SharedIndex(std::string_view text) {
        if (text.empty() || text.size() > 10) return std::nullopt;
        size_t index = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') return std::nullopt;
            index = index * 10 + static_cast<size_t>(c - '0');
        }
        return index;
    }

    // A row is as wide as its last cell with text, and at least as wide as
    // the header: in a worksheet every row has every column.
    void EndRow() {
        InRow = false;
        if (Assembler.HasHeader() && Cells.size() < Assembler.HeaderSize())
            Cells.resize(Assembler.HeaderSize());
        Assembler.Add(Row, std::move(Cells));
        Cells = {};
    }

    std::string_view PartName;
    const TSharedStrings* Strings;
    TTableAssembler& Assembler;

    bool InSheetData = false;
    bool InRow = false;
    bool InCell = false;
    bool InValue = false;
    bool InInline = false;
    bool InInlineText = false;
    size_t Phonetic = 0;

    size_t LastRow = 0;
    size_t Row = 0;
    std::optional<size_t> LastColumn;
    size_t Column = 0;
    std::string Type;
    std::string Value;
    std::string Inline;
    std::vector<std::string> Cells;
};

} // namespace

void ReadWorksheet(std::string_view xml, std::string_view partName, const TSharedStrings* strings,
                   TTableAssembler& assembler) {
    TWorksheetReader reader(partName, strings, assembler);
    ParseXmlPart(WorkbookKind, xml, partName, reader);
}
