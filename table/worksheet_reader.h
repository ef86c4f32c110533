// A worksheet part's rows into a table: each cell put at its reference's
// column (cells left out are empty), its text as the sheet shows it:
// numbers by their number format (a date as yyyymmdd), booleans as TRUE or
// FALSE, a formula as its last value, strings shared or inline.
#pragma once

#include "cell_styles.h"
#include "shared_strings.h"
#include "table_assembler.h"

#include <string_view>

// What the cells of a sheet refer to in the rest of the workbook.
struct TSheetContext {
    const TSharedStrings* Strings = nullptr; // null when the workbook has none
    const TCellStyles* Styles = nullptr;
    bool Date1904 = false;
};

// Throws TFileError when the part is damaged or the rows exceed the limits.
// A number the sheet could not keep is its row's Problem.
void ReadWorksheet(std::string_view xml, std::string_view partName, const TSheetContext& context,
                   TTableAssembler& assembler);
