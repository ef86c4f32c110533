// The documents read as a workbook for the office's spreadsheet: one sheet,
// a bold header row, a row a symbol, multi-line values wrapped in their cells.
#pragma once

#include "scan_report.h"

#include <filesystem>
#include <vector>

// Writes the .xlsx whole or not at all: the workbook is built in a private
// scratch folder, then written beside the target and renamed into place.
// Throws Exception `Cannot write the workbook "path": reason.`
void WriteScanWorkbook(const std::filesystem::path& path,
                       const std::vector<TScannedSymbol>& symbols);
