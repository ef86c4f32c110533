/*
 * Reads one worksheet part as a stream of XML events and hands its rows to a TTableAssembler.
 * StartElement and EndElement keep flags for where the parser stands: sheetData, row, cell, value,
 * inline string and phonetic run. Text gathers characters into the current cell's value or inline
 * text, and closing a cell turns that into display text stored at the cell's column. Closing a row
 * passes its cells, and the first number problem met in it, to the assembler. Rows, and the cells
 * within a row, must come in strictly rising order; a reference left out continues from the
 * previous one.
 */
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

// One reader serves one part. Its flags and row state carry over from one callback to the next, so
// ReadWorksheet builds a fresh reader for each call.
class TWorksheetReader final : public TXmlHandler {
public:
    TWorksheetReader(std::string_view partName, const TSheetContext& context,
                     TTableAssembler& assembler)
        : FPartName(partName), FStrings(context.Strings), FStyles(context.Styles),
          FDate1904(context.Date1904), FAssembler(assembler) {}

    // Each branch requires its parent's flag, so a row outside sheetData, or a v outside a cell,
    // is ignored. A t inside rPh is skipped while FPhonetic is above zero, which keeps phonetic
    // guide text out of an inline string's text.
    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (IsSheetElement(name, "sheetData")) {
            FInSheetData = true;
        } else if (FInSheetData && IsSheetElement(name, "row")) {
            StartRow(attributes);
        } else if (FInRow && IsSheetElement(name, "c")) {
            StartCell(attributes);
        } else if (FInCell && IsSheetElement(name, "v")) {
            FInValue = true;
        } else if (FInCell && IsSheetElement(name, "is")) {
            FInInline = true;
        } else if (FInInline && IsSheetElement(name, "rPh")) {
            ++FPhonetic;
        } else if (FInInline && FPhonetic == 0 && IsSheetElement(name, "t")) {
            FInInlineText = true;
        }
    }

    // Only the closings of row and c check their flag, because they trigger EndRow and EndCell.
    // The other closings just clear their flag, and the rPh counter never drops below zero.
    void EndElement(const TXmlName& name) override {
        if (IsSheetElement(name, "sheetData")) {
            FInSheetData = false;
        } else if (FInRow && IsSheetElement(name, "row")) {
            EndRow();
        } else if (FInCell && IsSheetElement(name, "c")) {
            EndCell();
        } else if (IsSheetElement(name, "v")) {
            FInValue = false;
        } else if (IsSheetElement(name, "is")) {
            FInInline = false;
        } else if (IsSheetElement(name, "rPh") && FPhonetic > 0) {
            --FPhonetic;
        } else if (IsSheetElement(name, "t")) {
            FInInlineText = false;
        }
    }

    // Text may arrive in several pieces, so it is appended. Characters outside a v or an inline t
    // are dropped.
    void Text(std::string_view text) override {
        if (FInValue)
            FValue += text;
        else if (FInInlineText)
            FInline += text;
    }

private:
    [[noreturn]] void ThrowDamaged(const std::string& what) const {
        throw TFileError("workbook",
                          "is damaged: in its part " + std::string(FPartName) + ", " + what + ".");
    }

    void StartRow(const TXmlAttributes& attributes) {
        const std::optional<std::string_view> r = attributes.Plain("r");
        // A row without r follows the previous row. FLastRow starts at 0, so the first such row is
        // 1, and after row 7 it is 8.
        const std::optional<size_t> number = r ? ParseRowNumber(*r) : std::optional(FLastRow + 1);
        if (!number || *number > MaxSheetRows)
            ThrowDamaged("a row has the number \"" + std::string(r.value_or("")) + "\"");
        if (*number <= FLastRow) {
            ThrowDamaged("row " + std::to_string(*number) + " comes after row " +
                         std::to_string(FLastRow));
        }
        FRow = *number;
        FLastRow = *number;
        // Each row starts its own column sequence, cell list and problem.
        FLastColumn.reset();
        FCells.clear();
        FProblem.clear();
        FInRow = true;
    }

    void StartCell(const TXmlAttributes& attributes) {
        const std::optional<std::string_view> r = attributes.Plain("r");
        // A cell without r takes the column after the row's last cell, or column 0 when it is the
        // row's first cell.
        const std::optional<size_t> column =
            r ? ColumnOfReference(*r) : std::optional(FLastColumn ? *FLastColumn + 1 : 0);
        if (!column || *column >= MaxSheetColumns)
            ThrowDamaged("row " + std::to_string(FRow) + " has a cell named \"" +
                         std::string(r.value_or("")) + "\"");
        if (FLastColumn && *column <= *FLastColumn) {
            ThrowDamaged("cell " + CellName(*column, FRow) + " comes after cell " +
                         CellName(*FLastColumn, FRow));
        }
        FColumn = *column;
        FLastColumn = *column;
        FType = attributes.Plain("t").value_or("n");
        FStyle = 0;
        if (const std::optional<std::string_view> style = attributes.Plain("s"))
            FStyle = SharedIndex(*style).value_or(0);
        FValue.clear();
        FInline.clear();
        FPhonetic = 0;
        FInCell = true;
    }

    // A shared string is copied only once the cell is within the limits:
    // a thousand cells that name one long string cost nothing until kept.
    void EndCell() {
        // All cell flags are cleared, even for a cell that is then dropped, so stray text cannot
        // reach the next cell's value.
        FInCell = FInValue = FInInline = FInInlineText = false;
        const std::string_view text = CellText();
        if (text.empty()) return; // formatted but empty: no text, no width
        if (FColumn >= FAssembler.Limits().MaxColumns) FAssembler.ThrowTooManyColumns(FRow);
        FAssembler.CheckCellBytes(text.size(), FColumn, FRow);
        FAssembler.CountText(text.size(), FRow);
        // Columns skipped within a row become empty strings. Cells at columns 0 and 3 give a
        // vector of four, with entries 1 and 2 empty.
        if (FCells.size() <= FColumn) FCells.resize(FColumn + 1);
        FCells[FColumn] = std::string(text);
    }

    // A view into the shared strings or into FText.
    std::string_view CellText() {
        // For a shared string the view points into *FStrings, which lives beyond the reader. Every
        // other type is converted into FText and the view points there, so it is valid only until
        // the next call; that is why EndCell copies it at once.
        if (FType == "s") {
            if (FValue.empty()) return {};
            const std::optional<size_t> index = SharedIndex(FValue);
            if (!index) ThrowDamaged("cell " + CellName(FColumn, FRow) + " names no shared string");
            // FStrings is null when the workbook has no shared strings, so any s cell with a value
            // is then damaged.
            if (!FStrings || *index >= FStrings->Size()) {
                ThrowDamaged("cell " + CellName(FColumn, FRow) + " refers to shared string " +
                             std::to_string(*index) + ", but the workbook has " +
                             (FStrings ? "only " + std::to_string(FStrings->Size())
                                      : std::string("no shared strings")));
            }
            return (*FStrings)[*index];
        }
        if (FType == "inlineStr") {
            FText = WorkbookText(FInline);
        } else if (FType == "str") {
            FText = WorkbookText(FValue);
        } else if (FType == "b" && (FValue == "1" || FValue == "0")) {
            FText = FValue == "1" ? "TRUE" : "FALSE";
        } else if (FType == "n") {
            TNumberText number =
                NumberCellText(FValue, FStyles ? FStyles->Of(FStyle) : TNumberFormat{}, FDate1904);
            if (!number.Problem.empty() && FProblem.empty())
                FProblem = "Cell " + CellName(FColumn, FRow) + " " + number.Problem + ".";
            FText = std::move(number.Text);
        } else {
            // Errors ("#N/A") and dates of the strict form, as written.
            FText = FValue;
        }
        return FText;
    }

    // Parses an unsigned decimal of 1 to 10 digits: "42" gives 4*10+2 = 42. An empty string, a
    // sign, a space or an eleventh digit gives no index.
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
        FInRow = false;
        if (FAssembler.HasHeader() && FCells.size() < FAssembler.HeaderSize())
            FCells.resize(FAssembler.HeaderSize());
        FAssembler.Add(FRow, std::move(FCells), std::move(FProblem));
        // The moved-from members are reset explicitly so that the next row starts from empty
        // containers.
        FCells = {};
        FProblem = {};
    }

    // This is a view, so the caller's part name must outlive the reader; ReadWorksheet keeps both
    // within one call.
    std::string_view FPartName;
    const TSharedStrings* FStrings;
    const TCellStyles* FStyles;
    bool FDate1904;
    TTableAssembler& FAssembler;

    bool FInSheetData = false;
    bool FInRow = false;
    bool FInCell = false;
    bool FInValue = false;
    bool FInInline = false;
    bool FInInlineText = false;
    // Depth of nested rPh elements in the current inline string.
    size_t FPhonetic = 0;

    size_t FLastRow = 0;
    size_t FRow = 0;
    std::optional<size_t> FLastColumn;
    size_t FColumn = 0;
    std::string FType;
    size_t FStyle = 0;
    std::string FValue;
    std::string FInline;
    std::string FText;
    std::vector<std::string> FCells;
    std::string FProblem; // the row's first
};

} // namespace

void ReadWorksheet(std::string_view xml, std::string_view partName, const TSheetContext& context,
                   TTableAssembler& assembler) {
    TWorksheetReader reader(partName, context, assembler);
    ParseXmlPart(WorkbookKind, xml, partName, reader);
}
