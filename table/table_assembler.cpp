#include "table_assembler.h"

#include "cell_reference.h"
#include "file_error.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::string Counted(size_t count, std::string_view thing) {
    return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

} // namespace

TTableAssembler::TTableAssembler(const TTableLimits& limits, std::string kind)
    : TheLimits(limits), Kind(std::move(kind)) {}

void TTableAssembler::CheckCellBytes(size_t bytes, size_t column, size_t row) const {
    if (bytes <= TheLimits.MaxCellBytes) return;
    throw TFileError(Kind, "holds more than " + ByteSizeText(TheLimits.MaxCellBytes) +
                                " in cell " + CellName(column, row) +
                                ", which is the limit for one cell.");
}

void TTableAssembler::ThrowTooManyColumns(size_t row) const {
    throw TFileError(Kind, "has more than " + Counted(TheLimits.MaxColumns, "column") +
                                ", which is the limit, in row " + std::to_string(row) + ".");
}

void TTableAssembler::Add(size_t number, std::vector<std::string> cells) {
    if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); }))
        return;
    if (cells.size() > TheLimits.MaxColumns) ThrowTooManyColumns(number);
    if (!HasHeader()) {
        Table.Header = std::move(cells);
        return;
    }
    if (Table.Rows.size() >= TheLimits.MaxRows) {
        throw TFileError(Kind, "has more than " + Counted(TheLimits.MaxRows, "row") +
                                    ", which is the limit: row " + std::to_string(number) +
                                    " is past it.");
    }
    Table.Rows.push_back({number, std::move(cells)});
}

TTable TTableAssembler::Finish(std::string encoding) {
    Table.Encoding = std::move(encoding);
    return std::move(Table);
}
