/*
 * Collects rows into a TTable while enforcing TTableLimits, raising TFileError messages that name
 * the cell or row past a limit. Readers call CheckCellBytes and CountText as they produce text,
 * then Add once per row. The first row Add keeps becomes the header and passes through the header
 * check, and later rows become data rows. Finish stamps the encoding and moves the table out, so
 * the assembler is spent afterwards.
 */
#include "table_assembler.h"

#include "cell_reference.h"
#include "file_error.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::string Counted(size_t count, std::string_view thing) {
    // Plural by count: Counted(1, "row") is "1 row", and Counted(256, "column") is "256 columns".
    return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

} // namespace

TTableAssembler::TTableAssembler(const TTableLimits& limits, std::string kind,
                                 TTableHeaderCheck checkHeader)
    : FLimits(limits), FKind(std::move(kind)), FCheckHeader(std::move(checkHeader)) {}

void TTableAssembler::CheckCellBytes(size_t bytes, size_t column, size_t row) const {
    if (bytes <= FLimits.MaxCellBytes) return;
    throw TFileError(FKind, "holds more than " + ByteSizeText(FLimits.MaxCellBytes) +
                                " in cell " + CellName(column, row) +
                                ", which is the limit for one cell.");
}

void TTableAssembler::ThrowTooManyColumns(size_t row) const {
    throw TFileError(FKind, "has more than " + Counted(FLimits.MaxColumns, "column") +
                                ", which is the limit, in row " + std::to_string(row) + ".");
}

void TTableAssembler::CountText(size_t bytes, size_t row) {
    FTextBytes += bytes;
    if (FTextBytes <= FLimits.MaxTextBytes) return;
    throw TFileError(FKind, "holds more than " + ByteSizeText(FLimits.MaxTextBytes) +
                                " of text, which is the limit for a table: row " +
                                std::to_string(row) + " is past it.");
}

void TTableAssembler::Add(size_t number, std::vector<std::string> cells, std::string problem) {
    // A row of only empty cells, or with no cells at all, is dropped before any limit counts it,
    // so it can never become the header.
    if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); }))
        return;
    if (cells.size() > FLimits.MaxColumns) ThrowTooManyColumns(number);
    // The header's cells are counted too, and so are the empty cells within a row's width.
    FCells += cells.size();
    if (FCells > FLimits.MaxCells) {
        throw TFileError(FKind, "has more than " + Counted(FLimits.MaxCells, "cell") +
                                    ", which is the limit for a table: row " +
                                    std::to_string(number) + " is past it.");
    }
    if (!HasHeader()) {
        FTable.Header = std::move(cells);
        if (FCheckHeader) FCheckHeader(FTable.Header);
        return;
    }
    // This compares against the rows already kept, so exactly MaxRows data rows fit and the next
    // one throws.
    if (FTable.Rows.size() >= FLimits.MaxRows) {
        throw TFileError(FKind, "has more than " + Counted(FLimits.MaxRows, "row") +
                                    ", which is the limit: row " + std::to_string(number) +
                                    " is past it.");
    }
    cells.shrink_to_fit();
    FTable.Rows.push_back({number, std::move(cells), std::move(problem)});
}

TTable TTableAssembler::Finish(std::string encoding) {
    FTable.Encoding = std::move(encoding);
    return std::move(FTable);
}
