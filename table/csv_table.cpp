// CSV as Excel and WPS write it, read within the limits. The text is
// decoded to UTF-8 whole first: the separators and quotes are ASCII in GBK
// too (its second bytes start at 0x40), but one conversion is far cheaper
// than one per cell.
#include "table_file.h"

#include "cell_reference.h"
#include "table_assembler.h"
#include "file_error.h"
#include "text_decoding.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TCsvParser {
public:
    TCsvParser(std::string_view text, TTableAssembler& assembler)
        : Text(text), Assembler(assembler) {}

    void Run() {
        while (Pos < Text.size())
            ReadRow();
    }

private:
    // A row ends at CR LF, LF or a lone CR (old Mac files), or at the end of
    // the text; a quoted line break stays in its cell as "\n".
    void ReadRow() {
        RowLine = Line;
        Cells.clear();
        Column = 0;
        ExtraCells = false;
        for (;;) {
            ReadCell();
            if (Pos >= Text.size()) break;
            if (Text[Pos] == ',') {
                ++Pos;
                ++Column;
                continue;
            }
            SkipLineBreak();
            break;
        }
        if (ExtraCells && std::any_of(Cells.begin(), Cells.end(),
                                      [](const std::string& c) { return !c.empty(); }))
            Assembler.ThrowTooManyColumns(RowLine);
        Assembler.Add(RowLine, std::move(Cells));
        Cells = {};
    }

    void ReadCell() {
        Cell.clear();
        if (Pos < Text.size() && Text[Pos] == '"') ReadQuoted();
        // Text after a closing quote, or a cell without quotes: as it stands,
        // as Excel reads it.
        const size_t end = Text.find_first_of(",\r\n", Pos);
        Append(
            Text.substr(Pos, end == std::string_view::npos ? std::string_view::npos : end - Pos));
        Pos = end == std::string_view::npos ? Text.size() : end;
        // Cells past the limit are only counted: a ",,,," tail is harmless,
        // text there is not.
        if (Cells.size() < Assembler.Limits().MaxColumns) {
            Cells.push_back(std::move(Cell));
            Cell = {};
        } else if (Cell.empty()) {
            ExtraCells = true;
        } else {
            Assembler.ThrowTooManyColumns(RowLine);
        }
    }

    void ReadQuoted() {
        const size_t startLine = Line;
        ++Pos;
        for (;;) {
            const size_t stop = Text.find_first_of("\"\r\n", Pos);
            if (stop == std::string_view::npos) {
                throw TFileError("table", "ends inside a quoted cell: the quote that opens cell " +
                                               CellName(Column, startLine) + " is never closed.");
            }
            Append(Text.substr(Pos, stop - Pos));
            Pos = stop;
            if (Text[Pos] == '"') {
                if (Pos + 1 < Text.size() && Text[Pos + 1] == '"') {
                    Append("\"");
                    Pos += 2;
                    continue;
                }
                ++Pos;
                return;
            }
            // Inside a cell: the spreadsheet's row goes on.
            SkipLineBreak(false);
            Append("\n");
        }
    }

    void SkipLineBreak(bool endsRow = true) {
        if (Text[Pos] == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') ++Pos;
        ++Pos;
        if (endsRow) ++Line;
    }

    void Append(std::string_view piece) {
        Assembler.CheckCellBytes(Cell.size() + piece.size(), Column, RowLine);
        Cell += piece;
    }

    std::string_view Text;
    TTableAssembler& Assembler;
    size_t Pos = 0;
    size_t Line = 1; // the spreadsheet's row: quoted line breaks do not count
    size_t RowLine = 1;
    std::vector<std::string> Cells;
    size_t Column = 0; // of the cell being read, from 0
    std::string Cell;
    bool ExtraCells = false;
};

} // namespace

TTable ReadCsv(std::string_view bytes, TTextEncoding encoding, const TTableLimits& limits) {
    if (bytes.size() > limits.MaxFileBytes) {
        throw TFileError("table",
                          "is larger than the limit of " + ByteSizeText(limits.MaxFileBytes) + ".");
    }
    TDecodedText decoded = DecodeTableText(bytes, encoding);
    TTableAssembler assembler(limits, "table");
    TCsvParser(decoded.Utf8, assembler).Run();
    return assembler.Finish(std::move(decoded.Encoding));
}
