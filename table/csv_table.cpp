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
        : FText(text), FAssembler(assembler) {}

    void Run() {
        while (FPos < FText.size())
            ReadRow();
    }

private:
    // A row ends at CR LF, LF or a lone CR (old Mac files), or at the end of
    // the text; a quoted line break stays in its cell as "\n".
    void ReadRow() {
        FRowLine = FLine;
        FCells.clear();
        FColumn = 0;
        FExtraCells = false;
        for (;;) {
            ReadCell();
            if (FPos >= FText.size()) break;
            if (FText[FPos] == ',') {
                ++FPos;
                ++FColumn;
                continue;
            }
            SkipLineBreak();
            break;
        }
        if (FExtraCells && std::any_of(FCells.begin(), FCells.end(),
                                      [](const std::string& c) { return !c.empty(); }))
            FAssembler.ThrowTooManyColumns(FRowLine);
        FAssembler.Add(FRowLine, std::move(FCells));
        FCells = {};
    }

    void ReadCell() {
        FCell.clear();
        if (FPos < FText.size() && FText[FPos] == '"') ReadQuoted();
        // Text after a closing quote, or a cell without quotes: as it stands,
        // as Excel reads it.
        const size_t end = FText.find_first_of(",\r\n", FPos);
        Append(
            FText.substr(FPos, end == std::string_view::npos ? std::string_view::npos : end - FPos));
        FPos = end == std::string_view::npos ? FText.size() : end;
        // Cells past the limit are only counted: a ",,,," tail is harmless,
        // text there is not.
        if (FCells.size() < FAssembler.Limits().MaxColumns) {
            FCells.push_back(std::move(FCell));
            FCell = {};
        } else if (FCell.empty()) {
            FExtraCells = true;
        } else {
            FAssembler.ThrowTooManyColumns(FRowLine);
        }
    }

    void ReadQuoted() {
        const size_t startLine = FLine;
        ++FPos;
        for (;;) {
            const size_t stop = FText.find_first_of("\"\r\n", FPos);
            if (stop == std::string_view::npos) {
                throw TFileError("table", "ends inside a quoted cell: the quote that opens cell " +
                                               CellName(FColumn, startLine) + " is never closed.");
            }
            Append(FText.substr(FPos, stop - FPos));
            FPos = stop;
            if (FText[FPos] == '"') {
                if (FPos + 1 < FText.size() && FText[FPos + 1] == '"') {
                    Append("\"");
                    FPos += 2;
                    continue;
                }
                ++FPos;
                return;
            }
            // Inside a cell: the spreadsheet's row goes on.
            SkipLineBreak(false);
            Append("\n");
        }
    }

    void SkipLineBreak(bool endsRow = true) {
        if (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ++FPos;
        ++FPos;
        if (endsRow) ++FLine;
    }

    void Append(std::string_view piece) {
        FAssembler.CheckCellBytes(FCell.size() + piece.size(), FColumn, FRowLine);
        FAssembler.CountText(piece.size(), FRowLine);
        FCell += piece;
    }

    std::string_view FText;
    TTableAssembler& FAssembler;
    size_t FPos = 0;
    size_t FLine = 1; // the spreadsheet's row: quoted line breaks do not count
    size_t FRowLine = 1;
    std::vector<std::string> FCells;
    size_t FColumn = 0; // of the cell being read, from 0
    std::string FCell;
    bool FExtraCells = false;
};

} // namespace

TTable ReadCsv(std::string_view bytes, TTextEncoding encoding, const TTableLimits& limits,
               const TTableHeaderCheck& checkHeader) {
    if (bytes.size() > limits.MaxFileBytes) {
        throw TFileError("table",
                          "is larger than the limit of " + ByteSizeText(limits.MaxFileBytes) + ".");
    }
    TDecodedText decoded = DecodeTableText(bytes, encoding);
    TTableAssembler assembler(limits, "table", checkHeader);
    TCsvParser(decoded.Utf8, assembler).Run();
    return assembler.Finish(std::move(decoded.Encoding));
}
