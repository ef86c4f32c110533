// Rows of the reading window as text for the clipboard: what a spreadsheet
// or a word processor pastes as a table.
#pragma once

#include "scan_report.h"

#include <QString>

#include <vector>

// The header and a line a symbol, cells between tabs, lines ended by LF. A
// cell holding a tab, a line break or a quote is quoted as spreadsheets
// quote it; a value a spreadsheet would run as a formula is kept as text by
// a leading apostrophe, as in the CSV ledger.
QString TabSeparatedText(const std::vector<const TScannedSymbol*>& symbols);
