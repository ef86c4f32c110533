// The register's ledger as a workbook for the office's spreadsheet: one
// sheet "收发文登记簿", a bold header row of the ledger's columns, a row an
// entry, multi-line values wrapped in their cells.
#pragma once

#include "register_entry.h"

#include <filesystem>
#include <vector>

// Writes the .xlsx whole or not at all: built in a private scratch folder,
// then written beside the target and renamed into place. Throws Exception
// `Cannot write the workbook "path": reason.`
void WriteLedgerWorkbook(const std::filesystem::path& path, const std::vector<TRegisterEntry>& entries);
