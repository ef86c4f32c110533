// What reading symbols back gives a person or a program: each symbol found,
// where it was found, its record and the fields read from it, as text for a
// terminal, as JSON for office systems and as CSV for a spreadsheet ledger.
#pragma once

#include "record_parser.h"
#include "symbol_finder.h"

#include <string>
#include <string_view>
#include <vector>

struct TScannedSymbol {
    std::string File; // as the user named it, UTF-8
    int Page = 1;     // from 1; 1 for a single image
    std::string Record; // code page 936, converted from a declared set
    TParsedRecord Parsed;
    std::vector<int> Ecis; // the character sets the symbol declared, if any
};

// Reads the record's fields.
TScannedSymbol ScannedSymbol(std::string file, int page, std::string record);

// The same for a symbol found on a page, its declared character sets
// converted to code page 936 first; a part that cannot be is kept as it came
// and named in the problems.
TScannedSymbol ScannedSymbol(std::string file, int page, const TFoundSymbol& found);

// A field's value as UTF-8 text; bytes that are not code page 936 text as \xNN.
std::string FieldText(const TScannedSymbol& symbol, size_t field);

// A JSON array of {"file", "page", "record_hex", "ambiguous", "eci" (only
// for a symbol that declared character sets: their numbers), "fields" (by
// the fields' names; null where not read), "problems"}.
std::string ScanReportJson(const std::vector<TScannedSymbol>& symbols);

// UTF-8 with a byte order mark, CR LF rows (RFC 4180): the columns file,
// page, the fourteen labels and problems. A value a spreadsheet would run as
// a formula is kept as text by a leading apostrophe.
std::string ScanReportCsv(const std::vector<TScannedSymbol>& symbols);

// One block a symbol: where it was found, the character sets it declared,
// labelled fields, problems.
std::string ScanReportText(const std::vector<TScannedSymbol>& symbols);

// The reports in pieces, for writing them as files are read: the head, each
// symbol's entry (`first` for the first of the report), the tail. Joined
// they are the reports above, byte for byte.
enum class EScanReportFormat { Text, Json, Csv };
std::string ScanReportHead(EScanReportFormat format);
std::string ScanReportEntry(EScanReportFormat format, const TScannedSymbol& symbol, bool first);
std::string ScanReportTail(EScanReportFormat format, bool empty);
