// A worksheet part's rows into a table: each cell put at its reference's
// column (cells left out are empty), its text as the sheet stores it:
// numbers as written ("20261211"), booleans as TRUE or FALSE, a formula as
// its last value, strings shared or inline.
#pragma once

#include "shared_strings.h"
#include "table_assembler.h"

#include <string_view>

// `strings` is null when the workbook has no shared strings. Throws
// TFileError when the part is damaged or the rows exceed the limits.
void ReadWorksheet(std::string_view xml, std::string_view partName, const TSharedStrings* strings,
                   TTableAssembler& assembler);
