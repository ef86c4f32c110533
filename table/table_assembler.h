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
    TTableAssembler(const TTableLimits& limits, std::string kind);

    const TTableLimits& Limits() const { return FLimits; }
    bool HasHeader() const { return !FTable.Header.empty(); }
    size_t HeaderSize() const { return FTable.Header.size(); }

    // Throws when a cell's text (column from 0, row as shown) is over the limit.
    void CheckCellBytes(size_t bytes, size_t column, size_t row) const;
    [[noreturn]] void ThrowTooManyColumns(size_t row) const;

    // Throws past MaxRows or MaxColumns.
    void Add(size_t number, std::vector<std::string> cells);

    TTable Finish(std::string encoding);

private:
    TTableLimits FLimits;
    std::string FKind;
    TTable FTable;
};
