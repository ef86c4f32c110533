// Which document field each column of a table holds, by its header: the
// window's label, with or without the asterisk of a required field and the
// colon ("条码编号", "条码编号*："), the command line's option name
// ("barcode-number") or the field's name in files ("BarcodeNumber").
#pragma once

#include "document_fields.h"

#include <optional>
#include <string>
#include <vector>

// The column of the clerk's official documents ("公文", "fields-from"): a
// row's .docx, whose fields fill the cells the row leaves empty.
inline constexpr size_t DocumentColumn = DocumentFieldInfos.size();

// For every header cell, the index of its field in DocumentFieldInfos, or
// DocumentColumn. Throws Exception naming every header that names no field,
// and a field named twice. An empty header cell is refused too: its column
// could not be told apart from a mistake.
std::vector<size_t> FieldColumns(const std::vector<std::string>& header);
