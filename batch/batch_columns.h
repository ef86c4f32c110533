// Which document field each column of a table holds, by its header: the
// window's label, with or without the asterisk of a required field and the
// colon ("条码编号", "条码编号*："), the command line's option name
// ("barcode-number") or the field's name in files ("BarcodeNumber").
#pragma once

#include "document_fields.h"
#include "exception.h"
#include "table_file.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The column of the clerk's official documents ("公文", "fields-from"): a
// row's .docx, whose fields fill the cells the row leaves empty.
inline constexpr size_t DocumentColumn = DocumentFieldInfos.size();

// A column whose header names no field, in a batch told to leave such columns out.
inline constexpr size_t IgnoredColumn = DocumentColumn + 1;

// The header names columns that are no field; Names holds their headers as written.
class TUnknownColumns : public Exception {
public:
    TUnknownColumns(std::vector<std::string> names, const std::string& message)
        : Exception(message), Names(std::move(names)) {}

    std::vector<std::string> Names;
};

// For every header cell, the index of its field in DocumentFieldInfos, or
// DocumentColumn. Throws Exception for a field named twice, and
// TUnknownColumns naming every header that names no field unless
// `ignoreUnknown`, which makes their columns IgnoredColumn. An empty header
// cell names no field: its column could not be told apart from a mistake.
std::vector<size_t> FieldColumns(const std::vector<std::string>& header, bool ignoreUnknown = false);

// Throws Exception with the row's error: the problem the table found in one
// of its cells, else a value outside the window's fixed list for secrecy
// level or urgency, naming the values allowed (an empty cell is allowed).
// `columns` is what FieldColumns gave for the header.
void CheckRowCells(const TTableRow& row, const std::vector<size_t>& columns);
