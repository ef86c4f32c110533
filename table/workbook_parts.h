// Where a workbook keeps its first sheet, its shared strings and its styles. The package
// says so through relationships: from the package to the workbook part, and
// from the workbook to each sheet by the sheet's r:id.
#pragma once

#include "zip_entries.h"

#include <cstddef>
#include <string>
#include <string_view>

struct TWorkbookParts {
    std::string SheetName;     // as its tab shows it
    std::string Sheet;         // the part's name in the package
    std::string SharedStrings; // empty when the workbook has none
    std::string Styles;        // the cells' formats; empty when it has none
    bool Date1904 = false;     // dates count days from 1904 (old Mac workbooks)
};

// Throws TFileError when the package is no workbook, has no sheet, or its
// first sheet is a chart rather than a worksheet. Reads each part within
// `maxPartBytes`.
TWorkbookParts FindWorkbookParts(const TZipEntries& package, size_t maxPartBytes);
