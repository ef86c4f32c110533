// A table of documents as an office saves it: CSV (GBK as Excel and WPS save
// it on Chinese Windows, or UTF-8 with or without a byte order mark) or an
// .xlsx workbook's first sheet. Files from outside are untrusted: every read
// stays within TTableLimits, and a file that cannot be read is an Exception
// with a message that names what is wrong and where.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TTextEncoding { Detect, Utf8, Gbk };

struct TTableLimits {
    size_t MaxFileBytes = size_t{64} << 20; // the file, and every part of a workbook unpacked
    size_t MaxRows = 100000;                // data rows, the header not counted
    size_t MaxColumns = 256;
    size_t MaxCellBytes = size_t{64} << 10; // one cell's text in UTF-8
    // The whole table, header included: its cells (the empty ones within a
    // row's width too) and their text in UTF-8. The row limit's documents in
    // twenty columns (fourteen fields, the documents' column and notes) fit,
    // and so does a register's text as large as the file limit; held in
    // memory, either costs at most some 200 MiB, however the file packs it.
    size_t MaxCells = 2000000;
    size_t MaxTextBytes = size_t{64} << 20;
};

// Called with the header before any row is kept, so that a table whose
// header its user cannot take is refused before it costs memory; what it
// throws passes through.
using TTableHeaderCheck = std::function<void(const std::vector<std::string>& header)>;

struct TTableRow {
    TTableRow() = default;
    TTableRow(size_t number, std::vector<std::string> cells, std::string problem = {})
        : Number(number), Cells(std::move(cells)), Problem(std::move(problem)) {}

    // The row's number as the spreadsheet shows it: the header is row 1, and
    // a line break inside a quoted cell does not start a row.
    size_t Number = 0;
    std::vector<std::string> Cells; // UTF-8, line breaks inside a cell as "\n"
    // Why a cell cannot be taken as the table gives it (a number whose digits
    // the spreadsheet did not keep), naming the cell: the row's error for
    // whoever uses it. Empty when there is none.
    std::string Problem;
};

struct TTable {
    std::vector<std::string> Header; // the first non-empty row, UTF-8
    std::vector<TTableRow> Rows;     // the rows after it; wholly empty rows are left out
    // What the text was read as: "UTF-8", "UTF-8 with BOM", "GBK" or "xlsx".
    std::string Encoding;
};

// CSV: comma-separated, double quotes around cells that hold commas, quotes
// or line breaks, a doubled quote for a quote; CR LF or LF between rows.
// Detect: a UTF-8 byte order mark, else valid UTF-8, else valid GBK.
TTable ReadCsv(std::string_view bytes, TTextEncoding encoding = TTextEncoding::Detect,
               const TTableLimits& limits = {}, const TTableHeaderCheck& checkHeader = {});

// The first worksheet of an .xlsx workbook (shared and inline strings,
// numbers and booleans as their text, a formula as its last value).
TTable ReadXlsx(std::string_view bytes, const TTableLimits& limits = {},
                const TTableHeaderCheck& checkHeader = {});

// A file by its content: a zip package is read as .xlsx, anything else as
// CSV. "-" reads CSV from standard input. Messages name the file.
TTable ReadTableFile(const std::filesystem::path& path,
                     TTextEncoding encoding = TTextEncoding::Detect,
                     const TTableLimits& limits = {}, const TTableHeaderCheck& checkHeader = {});
