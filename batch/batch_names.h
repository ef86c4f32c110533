// The names a batch gives its files: from the row's barcode number as the
// window names a document, unique within the batch whatever the order the
// rows are worked in.
#pragma once

#include <string>
#include <vector>

struct TNamedRow {
    size_t Row = 0;            // the row's number in the table
    std::string BarcodeNumber; // UTF-8
};

// One stem (a file name without its extension) a row: the barcode number made
// safe for a file name; "row-N" for an empty one; "stem (2)", "stem (3)" ...
// for a name taken by an earlier row, compared as Windows compares names,
// regardless of case.
std::vector<std::string> BatchFileStems(const std::vector<TNamedRow>& rows);
