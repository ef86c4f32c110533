// .xlsx workbooks: as a spreadsheet program writes them (libxlsxwriter,
// with shared strings and, in its constant-memory mode, inline strings),
// hand-made packages for the other forms the format allows, and damaged or
// hostile packages that must stop early with a message naming the part.
#include "table_file.h"
#include "table_test_support.h"
#include "workbook_package.h"
#include "zip_entries.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>

namespace {

using namespace table_test;

// Reads the bytes directly with ReadXlsx, without opening a file. It checks as a side expectation
// that the encoding is always "xlsx", then returns the described table, or the message of an
// Exception.
std::string Outcome(std::string_view bytes, const TTableLimits& limits = {}) {
    try {
        const TTable table = ReadXlsx(bytes, limits);
        EXPECT_EQ(table.Encoding, "xlsx");
        return Describe(table);
    } catch (const Exception& e) {
        return e.what();
    }
}

// Appends more after parts, keeping order. A name that appears in both lists stays twice, which is
// how "a part twice" builds a package with a duplicate entry.
TParts operator+(TParts parts, const TParts& more) {
    parts.insert(parts.end(), more.begin(), more.end());
    return parts;
}

// The register as a clerk keeps it: a number that is a date, a title over
// two lines (one typed on Windows, with CR LF), booleans, formulas, a blank
// but formatted row, and formatting past the last column.
std::string WriteRegister(const TScratchFolder& folder, bool constantMemory) {
    // Every call writes to the same path, so the second call in a loop overwrites the first;
    // ReadBytes then returns the finished file's bytes.
    const std::string path = (folder.Path / "register.xlsx").string();
    lxw_workbook_options options{};
    // Per the assertion in the test below, constant-memory mode writes inline strings and no
    // shared strings part. Ordinary mode writes shared strings.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "登记表");
    // A second sheet after "登记表", so the reader has to take the first sheet in the workbook, not
    // whichever one comes to hand.
    workbook_add_worksheet(workbook, "Other");
    lxw_format* border = workbook_add_format(workbook);
    format_set_border(border, LXW_BORDER_THIN);
    const char* header[] = {"文号", "标题", "成文日期", "已归档", "页数"};
    for (lxw_col_t column = 0; column < 5; ++column)
        worksheet_write_string(sheet, 0, column, header[column], nullptr);
    worksheet_write_string(sheet, 1, 0, "国办发〔2026〕1号", nullptr);
    worksheet_write_string(sheet, 1, 1, "关于印发《办法》的通知\n（第二版）", nullptr);
    // A date-like number written with no format: the reader shows it as the integer 20261211, not
    // as a date.
    worksheet_write_number(sheet, 1, 2, 20261211, nullptr);
    worksheet_write_boolean(sheet, 1, 3, 1, nullptr);
    // A formula stored with its computed value 3; the reader shows the stored value, not the
    // formula text.
    worksheet_write_formula_num(sheet, 1, 4, "=1+2", nullptr, 3);
    // Row index 2 (sheet row 3) gets only bordered blanks. A row with nothing but formatting is
    // left out, so the expected text jumps from row 2 to row 4.
    for (lxw_col_t column = 0; column < 5; ++column)
        worksheet_write_blank(sheet, 2, column, border);
    worksheet_write_string(sheet, 3, 0, "国办发〔2026〕2号", nullptr);
    worksheet_write_string(sheet, 3, 1, "Windows\r\nline", nullptr);
    worksheet_write_number(sheet, 3, 2, 20261212, nullptr);
    worksheet_write_boolean(sheet, 3, 3, 0, nullptr);
    // A formatted blank at column index 7 (H), past the five header columns. Row 4 is still read
    // with five cells, so formatting does not widen the table.
    worksheet_write_blank(sheet, 3, 7, border);
    // A string formula with cached result "AB"; row 5 fills only columns A and C and is padded
    // with empty cells to the header's five.
    worksheet_write_formula_str(sheet, 4, 0, "=\"A\"&\"B\"", nullptr, "AB");
    worksheet_write_number(sheet, 4, 2, 1.5, nullptr);
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    return ReadBytes(path);
}

TEST(XlsxTable, ReadsWhatASpreadsheetProgramWrites) {
    // Row numbers are the sheet's 1-based rows. A line break in a cell shows as "\n", and the CR
    // LF of row 4's title reads as a single line break.
    const std::string expected =
        "header: 文号|标题|成文日期|已归档|页数\n"
        "2: 国办发〔2026〕1号|关于印发《办法》的通知\\n（第二版）|20261211|TRUE|3\n"
        "4: 国办发〔2026〕2号|Windows\\nline|20261212|FALSE|\n"
        "5: AB||1.5||\n";
    const TScratchFolder folder;
    for (const bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const std::string workbook = WriteRegister(folder, constantMemory);
        // Confirms that each pass uses the string form it names, so the same expected text covers
        // both shared and inline strings.
        ASSERT_EQ(workbook.find("xl/sharedStrings.xml") == workbook.npos, constantMemory);
        EXPECT_EQ(Outcome(workbook), expected);
    }
}

TEST(XlsxTable, ReadsCellsInEveryFormTheFormatAllows) {
    struct Case {
        const char* Name;
        std::string SheetData;
        std::optional<std::string> SharedStrings;
        std::string Read;
    };
    // In the first case the rPh phonetic run is left out of B1. In the gaps case the unnumbered
    // first row counts as row 1; its unnamed cell is A1, and C1 leaves B1 empty. The unnumbered
    // row after row 4 counts as row 5, with cells A and B. In the formulas case, D2 has a formula
    // but no value and adds no cell. In the shared-strings case, _x000D_ followed by LF and
    // &#13;&#10; each become one LF. _x005F_ escapes the underscore, so _x005F_x0041_ reads as
    // _x0041_. The surrogate pair joins into one character, while a lone surrogate and _x0000_
    // stay as written. Lowercase hex is decoded, and the empty fourth string adds no trailing
    // cell. In the formatting case, style-only rows 1 and 3 are skipped, so row 2 becomes the
    // header.
    const Case cases[] = {
        {"inline strings, rich-text runs, the phonetic guide left out",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>文号</t></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><r><t>标</t></r><r><rPr><b/></rPr><t>题</t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>ヒョウダイ</t></rPh></is></c></row>",
         std::nullopt, "header: 文号|标题\n"},
        {"gaps between cells and rows; rows and cells counted where unnumbered",
         "<row><c><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
         "<row r=\"4\"><c r=\"B4\"><v>2</v></c></row>"
         "<row><c t=\"b\"><v>1</v></c><c><v>0.25</v></c></row>",
         std::nullopt, "header: 1||3\n4: |2|\n5: TRUE|0.25|\n"},
        {"formulas by their last value, none when there is none",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f>1+1</f><v>2</v></c><c r=\"B2\" "
         "t=\"str\"><f>\"a\"&amp;\"b\"</f>"
         "<v>ab</v></c><c r=\"C2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D2\"><f>NOW()</f></c>"
         "</row>",
         std::nullopt, "header: h\n2: 2|ab|#DIV/0!\n"},
        {"shared strings: escapes decoded, line breaks as LF, spaces kept",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
         "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>",
         "<si><t xml:space=\"preserve\"> a_x000D_\nb&#13;&#10;c </t></si>"
         "<si><r><t>rich</t></r><r><t xml:space=\"preserve\"> text</t></r></si>"
         "<si><t>_x005F_x0041_ _x0041_ _xD83D__xDE00_ _xD83D_ _x0000_ _x00e9_</t></si>"
         "<si><t/></si>",
         "header:  a\\nb\\nc |rich text|_x0041_ A 😀 _xD83D_ _x0000_ é\n"},
        {"rows with nothing but formatting are left out, also before the header",
         "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"1\"/></row>"
         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>h</t></is></c></row>"
         "<row r=\"3\"><c r=\"A3\" s=\"1\"/><c r=\"B3\" t=\"s\" s=\"1\"/></row>"
         "<row r=\"4\"><c r=\"A4\"><v>7</v></c></row>",
         std::nullopt, "header: h\n4: 7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case is zipped from the standard one-sheet package, with shared strings only where
        // the case gives them.
        EXPECT_EQ(Outcome(Zip(Workbook(c.SheetData, c.SharedStrings))), c.Read);
    }
}

// Each package holds the value 1 only in the sheet that should be found, so "header: 1" proves the
// reader followed the package's relationships to the right part.
TEST(XlsxTable, FindsTheFirstSheetThroughThePackage) {
    const std::string cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const std::string other = "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>";
    const std::string strict = "http://purl.oclc.org/ooxml/";
    struct Case {
        const char* Name;
        TParts Parts;
    };
    // In the tab-order case, sheet1.xml holds 2 and sheet9.xml holds 1. The workbook lists B (rId9
    // → sheet9) before A, so reading 1 shows that list order decides, not sheetId. In the
    // letter-case case, the sheet is stored as XL/Worksheets/Sheet1.XML while the relationship
    // names it in lowercase.
    const Case cases[] = {
        {"an absolute target",
         With(Workbook(cell), "xl/_rels/workbook.xml.rels",
              RelationshipsXml(Relationship("rId1", "worksheet", "/xl/worksheets/sheet1.xml")))},
        {"a target through \"..\" and \".\"",
         With(
             Workbook(cell), "xl/_rels/workbook.xml.rels",
             RelationshipsXml(Relationship("rId1", "worksheet", "../xl/./worksheets/sheet1.xml")))},
        {"the workbook elsewhere, named by the package's relationships",
         {{"_rels/.rels", RelationshipsXml(Relationship("r", "officeDocument", "/book/wb.xml"))},
          {"book/wb.xml", WorkbookXml("<sheet name=\"S\" sheetId=\"1\" r:id=\"a\"/>")},
          {"book/_rels/wb.xml.rels", RelationshipsXml(Relationship("a", "worksheet", "s.xml"))},
          {"book/s.xml", SheetXml(cell)}}},
        {"no package relationships, the workbook where it usually is",
         With(Workbook(cell), "_rels/.rels")},
        {"part names in other letter cases", With(With(Workbook(cell), "xl/worksheets/sheet1.xml"),
                                                  "XL/Worksheets/Sheet1.XML", SheetXml(cell))},
        {"the first sheet in tab order, not by number",
         With(With(Workbook(other), "xl/workbook.xml",
                   WorkbookXml("<sheet name=\"B\" sheetId=\"2\" r:id=\"rId9\"/>"
                               "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>")),
              "xl/_rels/workbook.xml.rels",
              RelationshipsXml(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                               Relationship("rId9", "worksheet", "worksheets/sheet9.xml"))) +
             TParts{{"xl/worksheets/sheet9.xml", SheetXml(cell)}}},
        {"element names with a prefix",
         With(Workbook(cell), "xl/worksheets/sheet1.xml",
              "<x:worksheet xmlns:x=\"" + std::string(MainNamespace) +
                  "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row>"
                  "</x:sheetData></x:worksheet>")},
        {"the strict form's namespaces",
         {{"_rels/.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"r\" Type=\"" +
               strict +
               "officeDocument/relationships/officeDocument\" "
               "Target=\"xl/workbook.xml\"/></Relationships>"},
          {"xl/workbook.xml",
           "<workbook xmlns=\"" + strict + "spreadsheetml/main\" xmlns:r=\"" + strict +
               "officeDocument/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" "
               "r:id=\"a\"/></sheets></workbook>"},
          {"xl/_rels/workbook.xml.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"a\" Type=\"" +
               strict +
               "officeDocument/relationships/worksheet\" "
               "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
          {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + strict +
                                           "spreadsheetml/main\">"
                                           "<sheetData>" +
                                           cell + "</sheetData></worksheet>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Outcome(Zip(c.Parts)), "header: 1\n");
    }
}

// Zips the parts, then overwrites one header field of the named entry in both its local header and
// its central directory entry.
std::string Patched(const TParts& parts, std::string_view entry, TZipField field, uint32_t value) {
    std::string zip = Zip(parts);
    PatchZip(zip, entry, field, value);
    return zip;
}

TEST(XlsxTable, StopsAtDamagedOrHostilePackages) {
    const std::string cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const std::string sheet = "xl/worksheets/sheet1.xml";
    const std::string whole = Zip(Workbook(cell));
    // 100000 nested opening tags, far past the 64 levels that the expected message names.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message;
    };
    // "A file cut short" keeps the first half of a valid package, which loses the zip directory at
    // the end. The checksum, flags and method cases patch a single field of the sheet entry: a
    // stored CRC of 1234, flag bit 0 set, and method 14. XFE1 names the column just past XFD. The
    // DOCTYPE cases show that the declaration alone is refused, with or without entities.
    const Case cases[] = {
        {"a workbook without sheets", Zip(With(Workbook(cell), "xl/workbook.xml", WorkbookXml(""))),
         "The workbook has no worksheet."},
        {"a chart in front",
         Zip(With(Workbook(cell), "xl/_rels/workbook.xml.rels",
                  RelationshipsXml(Relationship("rId1", "chartsheet", "chartsheets/sheet1.xml")))),
         "The workbook cannot be read: its first sheet \"Sheet1\" is a chart, and the table is "
         "read "
         "from the first sheet: move the worksheet with the table to the front."},
        {"a zip package that is no workbook", Zip({{"word/document.xml", "<w:document/>"}}),
         "The workbook is no .xlsx workbook: the package has no workbook part (xl/workbook.xml)."},
        {"the sheet's part missing", Zip(With(Workbook(cell), sheet)),
         "The workbook is damaged: the part xl/worksheets/sheet1.xml of its sheet \"Sheet1\" is "
         "missing."},
        {"the sheet's relationship missing",
         Zip(With(Workbook(cell), "xl/_rels/workbook.xml.rels", RelationshipsXml(""))),
         "The workbook is damaged: its first sheet \"Sheet1\" names no part of the package."},
        {"a sheet that is not well-formed", Zip(With(Workbook(cell), sheet, "<worksheet>\n<row>")),
         "The workbook is damaged: its part xl/worksheets/sheet1.xml is not well-formed XML "
         "(line 2: no element found)."},
        {"a shared string without the part",
         Zip(Workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")),
         "The workbook is damaged: in its part xl/worksheets/sheet1.xml, cell A1 refers to shared "
         "string 0, but the workbook has no shared strings."},
        {"a shared string past the end",
         Zip(Workbook("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>")),
         "The workbook is damaged: in its part xl/worksheets/sheet1.xml, cell B1 refers to shared "
         "string 1, but the workbook has only 1."},
        {"rows out of order", Zip(Workbook("<row r=\"3\"/><row r=\"2\"/>")),
         "The workbook is damaged: in its part xl/worksheets/sheet1.xml, row 2 comes after row 3."},
        {"cells out of order", Zip(Workbook("<row r=\"1\"><c r=\"B1\"/><c r=\"A1\"/></row>")),
         "The workbook is damaged: in its part xl/worksheets/sheet1.xml, cell A1 comes after cell "
         "B1."},
        {"a cell past the last column", Zip(Workbook("<row r=\"1\"><c r=\"XFE1\"/></row>")),
         "The workbook is damaged: in its part xl/worksheets/sheet1.xml, row 1 has a cell named "
         "\"XFE1\"."},
        {"entities that expand a billion times",
         Zip(With(Workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si/>"),
                  "xl/sharedStrings.xml",
                  "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">"
                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                  "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                  "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
                  "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                  "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
                  "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                  "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i "
                  "\"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
                  "]><sst xmlns=\"" +
                      std::string(MainNamespace) + "\"><si><t>&i;</t></si></sst>")),
         "The workbook cannot be read: its part xl/sharedStrings.xml declares a document type "
         "(DOCTYPE), which no workbook does and which is refused as a way to attack the reader."},
        {"a document type even without entities",
         Zip(With(Workbook(cell), "xl/workbook.xml",
                  "<!DOCTYPE workbook SYSTEM \"/etc/passwd\"><workbook/>")),
         "The workbook cannot be read: its part xl/workbook.xml declares a document type "
         "(DOCTYPE), which no workbook does and which is refused as a way to attack the reader."},
        {"nesting without end", Zip(With(Workbook(cell), sheet, deep)),
         "The workbook cannot be read: its part xl/worksheets/sheet1.xml nests elements deeper "
         "than 64 levels, which no workbook does."},
        {"a file cut short", whole.substr(0, whole.size() / 2),
         "The workbook is damaged: its zip directory is missing (is the file cut short?)."},
        {"only the zip signature", "PK\x03\x04",
         "The workbook is damaged: it is too short to be a zip package."},
        {"a part that does not match its checksum", Patched(Workbook(cell), sheet, ZipCrc, 1234),
         "The workbook is damaged: the part xl/worksheets/sheet1.xml does not match its "
         "checksum."},
        {"an encrypted part", Patched(Workbook(cell), sheet, ZipFlags, 1),
         "The workbook cannot be read: its part xl/worksheets/sheet1.xml is encrypted."},
        {"a part packed by another method", Patched(Workbook(cell), sheet, ZipMethod, 14),
         "The workbook cannot be read: its part xl/worksheets/sheet1.xml is packed by zip method "
         "14, where only store and deflate are read."},
        {"a part twice", Zip(Workbook(cell) + TParts{{sheet, SheetXml(cell)}}),
         "The workbook is damaged: it holds the part xl/worksheets/sheet1.xml twice."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Outcome(c.Bytes), c.Message);
    }
}

TEST(XlsxTable, StopsAZipBombAtTheLimitWhateverItsHeaderSays) {
    const std::string sheet = "xl/worksheets/sheet1.xml";
    // 70 MiB of zeros pack into some 70 KiB; the default limit is 64 MiB.
    const std::string bomb = Zip(With(Workbook(""), sheet, std::string(size_t{70} << 20, '\0')));
    // The package itself is under 1 MiB, well below the file limit, so the refusal can only come
    // from counting bytes as they are unpacked.
    ASSERT_LT(bomb.size(), size_t{1} << 20);
    EXPECT_EQ(Outcome(bomb), "The workbook is larger than the limit of 64 MiB unpacked: the part "
                             "xl/worksheets/sheet1.xml unpacks to more than that.");

    // A header that claims 100 bytes for 100 KiB changes nothing.
    const std::string cells(size_t{100} << 10, ' ');
    // A limit of 65536 bytes against a 102400-byte sheet whose size fields are patched to claim
    // 100 bytes. The reader still stops once the unpacked bytes pass 65536, so the count it checks
    // is the real one, not the header's.
    const TTableLimits limits{.MaxFileBytes = size_t{64} << 10};
    EXPECT_EQ(Outcome(Patched(Workbook(cells), sheet, ZipSize, 100), limits),
              "The workbook is larger than the limit of 64 KiB unpacked: the part "
              "xl/worksheets/sheet1.xml unpacks to more than that.");
    // And a part the header makes larger than it is reads short of it.
    EXPECT_EQ(Outcome(Patched(Workbook(""), sheet, ZipSize, 1 << 30)),
              "The workbook is damaged: the part xl/worksheets/sheet1.xml does not match its "
              "checksum.");
}

TEST(XlsxTable, StaysWithinTheLimits) {
    // Builds one inline-string cell at the given reference, so each case below can state only the
    // cells it needs.
    const auto text = [](std::string_view reference, std::string_view value) {
        return "<c r=\"" + std::string(reference) + "\" t=\"inlineStr\"><is><t>" +
               std::string(value) + "</t></is></c>";
    };
    const std::string header = "<row r=\"1\">" + text("A1", "h") + "</row>";
    struct Case {
        const char* Name;
        TTableLimits Limits;
        std::string Bytes;
        std::string Outcome;
    };
    // With MaxRows 1, the header and the empty row 2 are not counted: header, empty row 2 and row
    // 3 pass. In the next case, rows 2 and 9 both carry text, and row 9 is named as past the
    // limit.
    const TTableLimits rows{.MaxRows = 1};
    const TTableLimits columns{.MaxColumns = 2};
    // "a_x000D_&#10;b" is 14 bytes as written but decodes to a, LF, b, which is exactly 3. In the
    // shared-string case, 文号 is 6 bytes of UTF-8, over the limit of 3.
    const TTableLimits cell{.MaxCellBytes = 3};
    // In the column cases, B1 within two columns is read; the formatted blank at XFD1 is ignored;
    // and text in C1 fails.
    const Case cases[] = {
        {"rows up to the limit", rows,
         Zip(Workbook(header + "<row r=\"2\"/><row r=\"3\">" + text("A3", "x") + "</row>")),
         "header: h\n3: x\n"},
        {"one row too many", rows,
         Zip(Workbook(header + "<row r=\"2\">" + text("A2", "x") + "</row><row r=\"9\">" +
                      text("A9", "y") + "</row>")),
         "The workbook has more than 1 row, which is the limit: row 9 is past it."},
        {"formatting past the column limit is no text", columns,
         Zip(Workbook("<row r=\"1\">" + text("B1", "h") + "<c r=\"XFD1\" s=\"1\"/></row>")),
         "header: |h\n"},
        {"text past the column limit", columns,
         Zip(Workbook("<row r=\"1\">" + text("C1", "h") + "</row>")),
         "The workbook has more than 2 columns, which is the limit, in row 1."},
        {"a cell at the limit, escapes decoded first", cell,
         Zip(Workbook("<row r=\"1\">" + text("A1", "a_x000D_&#10;b") + "</row>")),
         "header: a\\nb\n"},
        {"a shared string past the limit", cell,
         Zip(Workbook("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                      "<si><t>文号</t></si>")),
         "The workbook holds more than 3 bytes in cell B1, which is the limit for one cell."},
        {"a file past the limit",
         {.MaxFileBytes = 100},
         Zip(Workbook(header)),
         "The workbook is larger than the limit of 100 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Outcome(c.Bytes, c.Limits), c.Outcome);
    }
}

// A cell that names a shared string costs only its reference until it is
// kept; kept, its text counts against the table's text limit. A 57 KB
// workbook whose cells all named one long string took 1.45 GB.
TEST(XlsxTable, ManyCellsNamingOneLongSharedStringStopAtTheTextLimit) {
    // 100 rows of 10 cells, all naming shared string 0 of 65536 bytes, so the package stays small
    // while the table it names is large.
    const std::string cell = "<c t=\"s\"><v>0</v></c>";
    std::string rows;
    for (int row = 1; row <= 100; ++row) {
        rows += "<row>";
        for (int column = 0; column < 10; ++column)
            rows += cell;
        rows += "</row>";
    }
    const std::string workbook =
        Zip(Workbook(rows, "<si><t>" + std::string(size_t{64} << 10, 'x') + "</t></si>"));
    // The package stays under 100 KiB, so neither the file limit nor the unpack limit is what
    // stops it.
    ASSERT_LT(workbook.size(), size_t{100} << 10);
    // Each row adds 10 × 65536 = 655360 bytes, counting the header row. Rows 1 to 6 make 3932160
    // bytes, within 4194304; row 7 brings 4587520, so row 7 is named.
    EXPECT_EQ(Outcome(workbook, {.MaxTextBytes = size_t{4} << 20}),
              "The workbook holds more than 4 MiB of text, which is the limit for a table: row 7 "
              "is past it.");
    // Rows 1 to 5 hold 50 cells. Row 6 raises the count to 60, past 55, so row 6 is named.
    EXPECT_EQ(Outcome(workbook, {.MaxCells = 55}),
              "The workbook has more than 55 cells, which is the limit for a table: row 6 is "
              "past it.");
}

// A real package has tens of entries; a directory of a million empty ones
// cost hundreds of megabytes before any part was read.
TEST(XlsxTable, RefusesAPackageOfTooManyEntries) {
    // listed is the five parts of the empty workbook. The loop adds names from listed up to
    // MaxZipEntries inclusive, giving MaxZipEntries + 1 entries in all.
    TParts parts = Workbook("");
    const size_t listed = parts.size();
    for (size_t entry = listed; entry <= MaxZipEntries; ++entry)
        parts.emplace_back("x/" + std::to_string(entry), "");
    const std::string message =
        "The workbook cannot be read: its zip directory lists more than 10000 entries, which is "
        "the limit (an office document has tens).";
    EXPECT_EQ(Outcome(Zip(parts)), message);
    // One entry fewer is exactly MaxZipEntries, which is accepted. The empty sheet reads as an
    // empty header.
    parts.pop_back();
    EXPECT_EQ(Outcome(Zip(parts)), "header: \n");

    // A directory that states more entries than the limit is refused before
    // they are listed.
    std::string stated = Zip(Workbook(""));
    // The last 22 bytes are the end-of-directory record, since the writer adds no comment. Offsets
    // 8 and 10 hold its two 2-byte entry counts, both set here to 0x7FFF little-endian. The
    // directory still lists only five entries, so only the stated counts can trigger the refusal.
    stated[stated.size() - 22 + 10] = stated[stated.size() - 22 + 8] = '\xFF';
    stated[stated.size() - 22 + 11] = stated[stated.size() - 22 + 9] = '\x7F';
    EXPECT_EQ(Outcome(stated), message);
}

// A workbook's styles part: the cell formats a cell's "s" names, each with
// its number format, built in or the workbook's own.
std::string Styles(std::string_view numberFormats, std::string_view cellFormats) {
    // A cell's "s" indexes the cellXfs list in order. Each xf names a number format id, either
    // built in or one of the numFmt elements given here.
    return "<styleSheet xmlns=\"" + std::string(MainNamespace) + "\"><numFmts>" +
           std::string(numberFormats) +
           "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" +
           std::string(cellFormats) + "</cellXfs></styleSheet>";
}

// Adds a styles part and rewrites the workbook relationships to name it as rId3, with no shared
// strings. With date1904, the workbook part is rewritten to carry workbookPr date1904="1" for the
// same single sheet.
TParts StyledWorkbook(std::string_view sheetData, std::string styles, bool date1904 = false) {
    TParts parts = With(Workbook(sheetData), "xl/styles.xml", std::move(styles));
    parts = With(parts, "xl/_rels/workbook.xml.rels",
                 RelationshipsXml(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                  Relationship("rId3", "styles", "styles.xml")));
    if (date1904) {
        parts = With(parts, "xl/workbook.xml",
                     "<workbook xmlns=\"" + std::string(MainNamespace) +
                         "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships\"><workbookPr date1904=\"1\"/><sheets><sheet "
                         "name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    }
    return parts;
}

// Numbers as the sheet shows them: dates as the window's yyyymmdd, "0000"
// keeping its width, never an exponent; a number whose digits the
// spreadsheet could not keep is its row's problem.
TEST(XlsxTable, TakesNumbersAsTheSheetShowsThem) {
    // The twelve cellXfs follow the order of the enum below, so each enum value is the "s" index
    // of the format it is named for. For example, Padded = 2 names id 164, "0000".
    const std::string styles = Styles(
        "<numFmt numFmtId=\"164\" formatCode=\"0000\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.00_ ;\\-0.00\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"&quot;No. &quot;000000\"/>"
        "<numFmt numFmtId=\"168\" formatCode=\"[$-804]h:mm\"/>"
        "<numFmt numFmtId=\"169\" formatCode=\"0.0#\"/>",
        "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"1\"/><xf numFmtId=\"2\"/><xf numFmtId=\"31\"/><xf numFmtId=\"166\"/>"
        "<xf numFmtId=\"167\"/><xf numFmtId=\"168\"/><xf numFmtId=\"49\"/><xf numFmtId=\"169\"/>");
    enum {
        General,
        Date,
        Padded,
        ChineseDate,
        Integer,
        TwoPlaces,
        BuiltInChineseDate,
        Red,
        Quoted,
        Time,
        Text,
        OneOrTwo
    };
    struct Case {
        const char* Name;
        const char* Stored;
        int Style;
        std::string Read; // the text, or after " ! " the row's problem
    };
    // The expected text for a number with too many digits: the stored text stays as the cell, and
    // the problem follows after " ! ".
    const auto lost = [](const std::string& number) {
        return number + " ! Cell A2 holds the number " + number +
               ", which has more digits than the 15 a spreadsheet keeps of a number, so they may "
               "have been lost: format the column as text and type the values again.";
    };
    // Serial 46367 reads as 20261211 under a date format, and any time fraction is dropped. Serial
    // 60 reads as 19000229, the day the 1900 system counts, and 61 as 19000301. Serial 0 lies
    // outside the years the reader accepts. 2.0261211E+7 reads as the integer it stands for. 15
    // nines still fit, while longer numbers report the problem. 9.996 at two places carries to
    // 10.00, and -0.001 rounded to an integer shows as 0 without a sign.
    const Case cases[] = {
        {"a date", "46367", Date, "20261211"},
        {"a date and time", "46367.75", ChineseDate, "20261211"},
        {"a date of a Chinese spreadsheet's built-in format", "46367", BuiltInChineseDate,
         "20261211"},
        {"a time is its day", "46367.5", Time, "20261211"},
        {"the first day", "1", Date, "19000101"},
        {"the leap day 1900 never had", "60", Date, "19000229"},
        {"the day after it", "61", Date, "19000301"},
        {"no date", "0", Date, "0 ! Cell A2 holds a date outside the years 1900 to 9999."},
        {"zero-padded", "1", Padded, "0001"},
        {"wider than the padding", "12345", Padded, "12345"},
        {"padded behind quoted text", "42", Quoted, "000042"},
        {"a general integer", "20261211", General, "20261211"},
        {"a general integer, written with an exponent", "2.0261211E+7", General, "20261211"},
        {"the most digits kept", "999999999999999", General, "999999999999999"},
        {"more digits than kept, in exponent form", "2.0261213E+19", General,
         lost("2.0261213E+19")},
        {"more digits than kept, padded", "12345678901234600", Padded, lost("12345678901234600")},
        {"the noise of binary fractions", "0.30000000000000004", General, "0.3"},
        {"a small fraction", "1E-3", General, "0.001"},
        {"a negative general number", "-12.5", General, "-12.5"},
        {"rounded half away from zero", "-2.5", Integer, "-3"},
        {"fixed places", "2.345", TwoPlaces, "2.35"},
        {"fixed places, padded with zeros", "1.5", Red, "1.50"},
        {"places between fewest and most", "1.5", OneOrTwo, "1.5"},
        {"places between fewest and most, rounded", "1.2345", OneOrTwo, "1.23"},
        {"places between fewest and most, at the fewest", "3", OneOrTwo, "3.0"},
        {"rounding carries", "9.996", TwoPlaces, "10.00"},
        {"rounded to zero has no sign", "-0.001", Integer, "0"},
        {"the text format shows the number", "7", Text, "7"},
        {"no number stays as written", "abc", Padded, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string sheet = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c>"
                                  "</row><row r=\"2\"><c r=\"A2\" s=\"" +
                                  std::to_string(c.Style) + "\"><v>" + c.Stored + "</v></c></row>";
        // Row 1 is a fixed header "h", and A2 carries the case's stored text with its style index,
        // so only the number's reading differs between cases.
        EXPECT_EQ(Outcome(Zip(StyledWorkbook(sheet, styles))), "header: h\n2: " + c.Read + "\n");
    }
    // The 1904 date system of old Mac workbooks.
    const std::string dates = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c>"
                              "<c r=\"B1\" s=\"1\"><v>44905</v></c></row>";
    // In the 1904 system serial 0 is 19040101, and 44905 is the 1900 system's 46367 minus 1462
    // days, the same 20261211.
    EXPECT_EQ(Outcome(Zip(StyledWorkbook(dates, styles, true))), "header: 19040101|20261211\n");
}

// As a spreadsheet program saves them: a date typed as a date, a number
// shown by "0000", a long barcode number typed without a text format.
TEST(XlsxTable, ReadsDatesAndPaddedNumbersOfASavedWorkbook) {
    const TScratchFolder folder;
    const std::string path = (folder.Path / "plan.xlsx").string();
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "计划");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy/m/d");
    lxw_format* padded = workbook_add_format(workbook);
    format_set_num_format(padded, "0000");
    const char* header[] = {"条码编号", "成文日期", "文号或期号"};
    for (lxw_col_t column = 0; column < 3; ++column)
        worksheet_write_string(sheet, 0, column, header[column], nullptr);
    // Written as a string, the 14-digit barcode keeps every digit and raises no problem.
    worksheet_write_string(sheet, 1, 0, "20261211000123", nullptr);
    lxw_datetime day{2026, 12, 11, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 1, &day, date);
    worksheet_write_number(sheet, 1, 2, 1, padded);
    // A 20-digit number stored as a double has more than 15 digits, so row 3 carries a problem for
    // A3.
    worksheet_write_number(sheet, 2, 0, 20261213000000000000.0, nullptr);
    // Serial 46368 under "yyyy/m/d" reads as 20261212, the day after the date typed in row 2.
    worksheet_write_number(sheet, 2, 1, 46368, date);
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    const std::string read = Outcome(ReadBytes(path));
    // Checks rows 1 and 2 exactly, and only the start of row 3, whose text continues with A3's
    // problem.
    EXPECT_TRUE(read.starts_with("header: 条码编号|成文日期|文号或期号\n"
                                 "2: 20261211000123|20261211|0001\n"
                                 "3: "))
        << read;
    // Confirms that row 3's date in column B reads as 20261212 and that the problem names cell A3,
    // without fixing the digits that A3's text shows.
    EXPECT_NE(read.find("|20261212| ! Cell A3 holds the number "), std::string::npos) << read;
}

} // namespace
