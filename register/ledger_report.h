// The register's entries as a ledger: one line an entry for a terminal, the
// whole of an entry with its history, JSON for office systems, and the
// columns of the paper ledger for a spreadsheet (CSV here, .xlsx in
// ledger_workbook.h).
#pragma once

#include "register_entry.h"

#include <string>
#include <vector>

// One line an entry: number, direction, ledger number, time, barcode
// number, issuing unit, document number, the title's first line.
std::string LedgerText(const std::vector<TRegisterEntry>& entries);

// Everything of one entry, labelled, and the history of its notes.
std::string EntryText(const TRegisterEntry& entry, const std::vector<THistoryItem>& history);

// A JSON array of {"entry", "direction", "year", "serial", "number",
// "time", "registered_by", "source": {"kind", "file", "page", "row"},
// "record_hex", "ambiguous", "fields" (null where not read), "problems",
// "repeat_of", "signed_by", "handling"}.
std::string LedgerJson(const std::vector<TRegisterEntry>& entries);

// The ledger's columns: 序号, 收发, 编号, 登记时间, 登记人, 来源, the
// fourteen fields, 问题, 重复登记, 签收人, 办理情况.
std::vector<std::string> LedgerColumns();
// An entry's cells in those columns, UTF-8.
std::vector<std::string> LedgerCells(const TRegisterEntry& entry);

// UTF-8 with a byte order mark, CR LF rows, cells kept from being run as
// formulas (csv_cell.h).
std::string LedgerCsv(const std::vector<TRegisterEntry>& entries);
