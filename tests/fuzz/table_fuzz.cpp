// Reading tables from untrusted files: never a crash, whatever the bytes,
// and a table that is read keeps its promises: within the limits, rows in
// order, no wholly empty row, every cell valid UTF-8 without a CR, a
// problem only where a workbook's number could not be kept, and the
// same table again when written out as CSV and read back.
//
// Input layout: the first byte chooses; bits 0-2: 0, 1, 2: the rest is CSV
// read as detected, as UTF-8, as GBK; 3: the rest is an .xlsx file; 4: the
// rest is the parts of a workbook, separated by zero bytes, zipped here
// (the sheet, the shared strings, the workbook, its relationships, the
// package's relationships, the styles; a part not given is a plain one). Bit 7: small
// limits, so that every limit is reached.
#include "exception.h"
#include "fuzz_check.h"
#include "table_file.h"
#include "zip_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Independent of the reader's own check.
bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto t = static_cast<uint8_t>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

std::string Csv(const TTable& table) {
    const auto line = [](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) text += ',';
            text += '"';
            for (const char c : cells[i])
                text += c == '"' ? std::string("\"\"") : std::string(1, c);
            text += '"';
        }
        return text + "\n";
    };
    std::string text = line(table.Header);
    for (const TTableRow& row : table.Rows)
        text += line(row.Cells);
    return text;
}

void CheckCells(const std::vector<std::string>& cells, const TTableLimits& limits) {
    FUZZ_REQUIRE(cells.size() <= limits.MaxColumns);
    bool any = false;
    for (const std::string& cell : cells) {
        FUZZ_REQUIRE(cell.size() <= limits.MaxCellBytes);
        FUZZ_REQUIRE(ValidUtf8(cell));
        FUZZ_REQUIRE(cell.find('\r') == std::string::npos);
        any = any || !cell.empty();
    }
    FUZZ_REQUIRE(any);
}

void Check(const TTable& table, const TTableLimits& limits, bool workbook) {
    if (workbook)
        FUZZ_REQUIRE(table.Encoding == "xlsx");
    else
        FUZZ_REQUIRE(table.Encoding == "UTF-8" || table.Encoding == "UTF-8 with BOM" ||
                     table.Encoding == "GBK");
    if (table.Header.empty()) {
        FUZZ_REQUIRE(table.Rows.empty());
        return;
    }
    CheckCells(table.Header, limits);
    FUZZ_REQUIRE(table.Rows.size() <= limits.MaxRows);
    size_t last = 0;
    size_t cells = table.Header.size();
    size_t text = 0;
    for (const std::string& cell : table.Header)
        text += cell.size();
    for (const TTableRow& row : table.Rows) {
        FUZZ_REQUIRE(row.Number > last);
        last = row.Number;
        CheckCells(row.Cells, limits);
        FUZZ_REQUIRE(workbook || row.Problem.empty());
        cells += row.Cells.size();
        for (const std::string& cell : row.Cells)
            text += cell.size();
        // In a worksheet every row has every column of the header.
        if (workbook) FUZZ_REQUIRE(row.Cells.size() >= table.Header.size());
    }
    FUZZ_REQUIRE(cells <= limits.MaxCells);
    FUZZ_REQUIRE(text <= limits.MaxTextBytes);
    TTableLimits again = limits;
    again.MaxFileBytes = SIZE_MAX;
    TTable read;
    bool readsBack = true;
    try {
        read = ReadCsv(Csv(table), TTextEncoding::Utf8, again);
    } catch (const Exception&) {
        readsBack = false;
    }
    FUZZ_REQUIRE(readsBack);
    FUZZ_REQUIRE(read.Header == table.Header);
    FUZZ_REQUIRE(read.Rows.size() == table.Rows.size());
    for (size_t i = 0; i < read.Rows.size(); ++i)
        FUZZ_REQUIRE(read.Rows[i].Cells == table.Rows[i].Cells);
}

std::string Workbook(std::string_view rest) {
    const char* const relationships =
        "http://schemas.openxmlformats.org/package/2006/relationships";
    const char* const type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::vector<std::string> parts = {
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "</sheetData></worksheet>",
        "",
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
        std::string("<Relationships xmlns=\"") + relationships +
            "\"><Relationship Id=\"rId1\" Type=\"" + type +
            "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
            type + "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" " +
            "Type=\"" + type + "styles\" Target=\"styles.xml\"/></Relationships>",
        std::string("<Relationships xmlns=\"") + relationships +
            "\"><Relationship Id=\"rId1\" Type=\"" + type +
            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
        "",
    };
    for (size_t i = 0; i < parts.size() && !rest.empty(); ++i) {
        const size_t end = std::min(rest.find('\0'), rest.size());
        parts[i] = std::string(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const char* const names[] = {
        "xl/worksheets/sheet1.xml",   "xl/sharedStrings.xml", "xl/workbook.xml",
        "xl/_rels/workbook.xml.rels", "_rels/.rels",          "xl/styles.xml"};
    TZipWriter writer(0);
    for (size_t i = 0; i < parts.size(); ++i)
        if ((i != 1 && i != 5) || !parts[i].empty()) writer.Add(names[i], parts[i]);
    return writer.Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned mode = data[0] & 7u;
    TTableLimits limits;
    if (data[0] & 0x80u)
        limits = {.MaxFileBytes = 4096,
                  .MaxRows = 8,
                  .MaxColumns = 6,
                  .MaxCellBytes = 24,
                  .MaxCells = 30,
                  .MaxTextBytes = 200};
    try {
        if (mode <= 2) {
            const TTextEncoding encodings[] = {TTextEncoding::Detect, TTextEncoding::Utf8,
                                               TTextEncoding::Gbk};
            const TTable table = ReadCsv(rest, encodings[mode], limits);
            // Valid UTF-8 is never taken for GBK.
            if (mode == 0 && !rest.starts_with("\xEF\xBB\xBF") && ValidUtf8(rest))
                FUZZ_REQUIRE(table.Encoding == "UTF-8");
            Check(table, limits, false);
        } else if (mode == 3) {
            Check(ReadXlsx(rest, limits), limits, true);
        } else if (mode == 4) {
            Check(ReadXlsx(Workbook(rest), limits), limits, true);
        }
    } catch (const Exception&) {
        // Refused with a message: what untrusted bytes may do.
    }
    return 0;
}
