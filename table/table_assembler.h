// Rows as a reader meets them, gathered into a table within the limits: the
// first row with any text is the header, wholly empty rows are left out (the
// ",,,," lines and formatted blank rows that spreadsheets leave).
#pragma once

#include "table_file.h"

#include <cstddef>
#include <string>
#include <vector>

class TTableAssembler {
public:
    // `kind` names what is read in messages: "table" or "workbook".
    TTableAssembler(const TTableLimits& limits, std::string kind,
                    TTableHeaderCheck checkHeader = {});

    const TTableLimits& Limits() const { return FLimits; }
    bool HasHeader() const { return !FTable.Header.empty(); }
    size_t HeaderSize() const { return FTable.Header.size(); }

    // Throws when a cell's text (column from 0, row as shown) is over the limit.
    void CheckCellBytes(size_t bytes, size_t column, size_t row) const;
    [[noreturn]] void ThrowTooManyColumns(size_t row) const;
    // Counts text of `row` before it is kept; throws past MaxTextBytes.
    void CountText(size_t bytes, size_t row);

    // Throws past MaxRows, MaxColumns or MaxCells, and what the header
    // check throws. `problem` is the row's TTableRow::Problem.
    void Add(size_t number, std::vector<std::string> cells, std::string problem = {});

    TTable Finish(std::string encoding);

private:
    TTableLimits FLimits;
    std::string FKind;
    TTableHeaderCheck FCheckHeader;
    size_t FCells = 0;
    size_t FTextBytes = 0;
    TTable FTable;
};
