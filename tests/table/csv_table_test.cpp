// CSV files as offices save them: GBK from Excel and WPS on Chinese
// Windows, UTF-8 with or without a byte order mark; quoted cells, stray
// ",,,," rows, rows wider than the header; and everything that must stop
// with a message saying where.
#include "gbk_codec.h"
#include "table_file.h"
#include "table_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using table_test::Describe;
using table_test::MessageOf;

// Folds both outcomes into one string: the encoding name, a newline and Describe of the table, or
// the exception's message. One EXPECT_EQ then checks a good read and a refusal alike.
std::string Outcome(std::string_view bytes, TTextEncoding encoding = TTextEncoding::Detect,
                    const TTableLimits& limits = {}) {
    try {
        const TTable table = ReadCsv(bytes, encoding, limits);
        return table.Encoding + "\n" + Describe(table);
    } catch (const Exception& e) {
        return e.what();
    }
}

// The register of documents as a clerk keeps it, CR LF as Excel writes: a
// title with a line break, a quoted comma and quotes, a note past the last
// column, and the empty lines Excel leaves where rows were cleared.
const std::string Register =
    "文号,标题,密级,成文日期\r\n"
    "国办发〔2026〕1号,关于加强档案管理的通知,秘密,20261211\r\n"
    "国办发〔2026〕2号,\"关于印发《办法》的通知\r\n（第二版）\",无,20261212\r\n"
    "\"国办函〔2026〕3号\",\"会议纪要，第1次\",\"他说\"\"可以\"\"\","
    "20261213,备注多一列\r\n"
    ",,,\r\n"
    ",,,\r\n";
// Rows are numbered by record, not by physical line. The title's quoted line break keeps its row
// at 3 and the next at 4, and it shows as an escaped \n. The two ",,," rows are dropped, and the
// fifth cell of row 4 is kept past the header's four.
const std::string RegisterRead =
    "header: 文号|标题|密级|成文日期\n"
    "2: 国办发〔2026〕1号|关于加强档案管理的通知|秘密|20261211\n"
    "3: 国办发〔2026〕2号|关于印发《办法》的通知\\n（第二版）|无|20261212\n"
    "4: 国办函〔2026〕3号|会议纪要，第1次|他说\"可以\"|20261213|备注多一列\n";

// The same register read from GBK, BOM-marked UTF-8 and plain UTF-8 must give identical rows,
// differing only in the encoding name reported first.
TEST(CsvTable, ReadsTheRegisterInEveryEncodingOfficesSave) {
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Encoding;
    };
    const Case cases[] = {
        {"GBK, as Excel saves \"CSV (Comma delimited)\"", Utf8ToGbk(Register, "register"), "GBK"},
        {"UTF-8 with BOM, as Excel saves \"CSV UTF-8\"", "\xEF\xBB\xBF" + Register,
         "UTF-8 with BOM"},
        {"UTF-8 without BOM", Register, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The parentheses build a std::string first: c.Encoding is a const char*, and adding "\n"
        // to it directly would add two pointers.
        EXPECT_EQ(Outcome(c.Bytes), c.Encoding + ("\n" + RegisterRead));
    }
}

TEST(CsvTable, DetectsUtf8BeforeGbk) {
    // Chinese UTF-8 is often valid GBK byte for byte (as mojibake): UTF-8
    // must win, and an explicit encoding is used as told.
    const std::string utf8 = "日期,文号\n";
    // Guards the premise: if these bytes were invalid GBK, the detection test below would prove
    // nothing.
    ASSERT_FALSE(FindInvalidGbk(utf8)) << "the case needs UTF-8 bytes that are valid GBK too";
    EXPECT_EQ(Outcome(utf8), "UTF-8\nheader: 日期|文号\n");
    // Told GBK, the UTF-8 bytes are decoded as GBK. The expected header is therefore the same
    // bytes run through GbkToUtf8, not the original characters.
    EXPECT_EQ(Outcome(utf8, TTextEncoding::Gbk),
              "GBK\nheader: " + GbkToUtf8("日期", "") + "|" + GbkToUtf8("文号", "") + "\n");
    // Pure ASCII is valid as both and reads as UTF-8.
    EXPECT_EQ(Outcome("no,title\n"), "UTF-8\nheader: no|title\n");
    EXPECT_EQ(Outcome("no,title\n", TTextEncoding::Gbk), "GBK\nheader: no|title\n");
    // An explicit UTF-8 still reports the byte order mark, and the mark does not end up in the
    // header cell.
    EXPECT_EQ(Outcome("\xEF\xBB\xBFno\n", TTextEncoding::Utf8), "UTF-8 with BOM\nheader: no\n");
}

TEST(CsvTable, SplitsRowsAndCellsAsSpreadsheetsDo) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Read;
    };
    const Case cases[] = {
        {"LF line ends, the last row without one", "a,b\n1,2\n3,4",
         "header: a|b\n2: 1|2\n3: 3|4\n"},
        {"lone CR line ends (old Mac files)", "a,b\r1,2\r", "header: a|b\n2: 1|2\n"},
        {"empty lines before the header keep the numbering", "\n,,\na,b\n\n1,2\n",
         "header: a|b\n5: 1|2\n"},
        {"line breaks in quotes, LF and CR LF alike, do not start rows",
         "a\n\"x\ny\"\n\"p\r\nq\"\nz", "header: a\n2: x\\ny\n3: p\\nq\n4: z\n"},
        {"empty quoted cell, quote inside a cell, text after a closing quote",
         "a,b,c\n\"\",x\"y,\"q\"z\n", "header: a|b|c\n2: |x\"y|qz\n"},
        {"a comma at the end makes an empty last cell", "a,b,\n1,2,\n", "header: a|b|\n2: 1|2|\n"},
        {"rows narrower and wider than the header are kept as they are", "a,b,c\n1\n1,2,3,4\n",
         "header: a|b|c\n2: 1\n3: 1|2|3|4\n"},
        {"a row of spaces is not empty", "a\n \n", "header: a\n2:  \n"},
        {"nothing at all", "", "header: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every input here is ASCII, so detection always reports UTF-8.
        EXPECT_EQ(Outcome(c.Bytes), "UTF-8\n" + c.Read);
    }
}

TEST(CsvTable, SaysWhatIsWrongAndWhere) {
    struct Case {
        const char* Name;
        std::string Bytes;
        TTextEncoding Encoding;
        std::string Message;
    };
    // When neither encoding fits, the one that reads further is named first. In the first case,
    // GBK reaches 0xFF at offset 10 (after a,b CR LF and two GBK characters), while UTF-8 fails at
    // 0xD6 at offset 5. In the second, UTF-8 reaches offset 4, GBK only 2. Offsets count from the
    // file's first byte, byte order mark included.
    const Case cases[] = {
        {"neither UTF-8 nor GBK", "a,b\r\n\xD6\xD0\xCE\xC4,\xFF\r\n", TTextEncoding::Detect,
         "The table is neither UTF-8 nor GBK text: read as GBK it breaks at line 2 (byte 0xFF "
         "at offset 10), read as UTF-8 at line 2 (byte 0xD6 at offset 5)."},
        {"UTF-8 that breaks later than GBK", "\xE4\xB8\xAD\n\xFF", TTextEncoding::Detect,
         "The table is neither UTF-8 nor GBK text: read as UTF-8 it breaks at line 2 (byte "
         "0xFF at offset 4), read as GBK at line 1 (byte 0xAD at offset 2)."},
        {"told UTF-8, given GBK", "a\n\xD6\xD0", TTextEncoding::Utf8,
         "The table is not valid UTF-8 text: line 2 (byte 0xD6 at offset 2) cannot be read."},
        {"told GBK, given a cut-off character", "a\r\nb\r\n\xD6", TTextEncoding::Gbk,
         "The table is not valid GBK text: line 3 (byte 0xD6 at offset 6) cannot be read."},
        {"a byte order mark, then bytes that are no UTF-8",
         "\xEF\xBB\xBF"
         "a\n\xFF",
         TTextEncoding::Detect,
         "The table is not valid UTF-8 text: line 2 (byte 0xFF at offset 5) cannot be read."},
        {"told GBK, but it starts with the UTF-8 byte order mark",
         "\xEF\xBB\xBF"
         "a\n",
         TTextEncoding::Gbk,
         "The table starts with the UTF-8 byte order mark but was to be read as GBK: read it "
         "as UTF-8."},
        {"UTF-16, as Excel saves \"Unicode Text\"",
         std::string("\xFF\xFE"
                     "a\0\t\0",
                     6),
         TTextEncoding::Detect,
         "The table is Unicode (UTF-16) text, as Excel saves \"Unicode Text\": save it as \"CSV "
         "(Comma delimited)\" or \"CSV UTF-8\" instead."},
        {"UTF-16 without a byte order mark", std::string("a,b\nc\0,\0", 8), TTextEncoding::Utf8,
         "The table holds a zero byte in line 2 (byte 0x00 at offset 5), which text never does: "
         "if it is Unicode (UTF-16) text, save it as CSV instead."},
        {"a quote never closed", "a,b\n1,\"open\nmore,\n", TTextEncoding::Detect,
         "The table ends inside a quoted cell: the quote that opens cell B2 is never closed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Outcome(c.Bytes, c.Encoding), c.Message);
    }
}

TEST(CsvTable, StaysWithinTheLimits) {
    struct Case {
        const char* Name;
        TTableLimits Limits;
        std::string Bytes;
        std::string Outcome;
    };
    // Each limit set sets one field, the others keeping their defaults, so each case hits exactly
    // one limit.
    const TTableLimits rows{.MaxRows = 2};
    const TTableLimits columns{.MaxColumns = 3};
    const TTableLimits cell{.MaxCellBytes = 4};
    const TTableLimits file{.MaxFileBytes = 8};
    const TTableLimits cells{.MaxCells = 6};
    const TTableLimits text{.MaxTextBytes = 6};
    // Worked numbers: cells counts the header's 2 plus 2 per row, so a fourth row makes 7 of 6.
    // Text counts cell bytes without separators or doubled quotes: ab, c, d and e are 5, and fg
    // brings it to 7. The 8-byte file limit is met by "a,b\n1,2\n" exactly, and one more newline
    // exceeds it.
    const Case cases[] = {
        {"rows up to the limit", rows, "h\n1\n2\n", "UTF-8\nheader: h\n2: 1\n3: 2\n"},
        {"empty rows are not counted", rows, "h\n,\n1\n,,\n2\n", "UTF-8\nheader: h\n3: 1\n5: 2\n"},
        {"one row too many", rows, "h\n1\n2\n3\n",
         "The table has more than 2 rows, which is the limit: row 4 is past it."},
        {"columns up to the limit", columns, "a,b,c\n1,2,3\n", "UTF-8\nheader: a|b|c\n2: 1|2|3\n"},
        {"an empty row wider than the limit is left out", columns, "a,b,c\n,,,,,,\n1\n",
         "UTF-8\nheader: a|b|c\n3: 1\n"},
        {"a cell past the limit", columns, "a,b,c\n1,2,3,4\n",
         "The table has more than 3 columns, which is the limit, in row 2."},
        {"a row with text, too wide even if its tail is empty", columns, "a,b,c\n1,,,,\n",
         "The table has more than 3 columns, which is the limit, in row 2."},
        {"a wide header", columns, "a,b,c,d\n",
         "The table has more than 3 columns, which is the limit, in row 1."},
        {"a cell at the limit, quotes undoubled", cell, "\"a\"\"bc\"\n", "UTF-8\nheader: a\"bc\n"},
        {"a cell past the limit", cell, "ab\n\"a\"\"bcd\"\n",
         "The table holds more than 4 bytes in cell A2, which is the limit for one cell."},
        {"a long cell over lines names the row where it starts", cell, "a,b\n1,\"ab\ncd\"\n",
         "The table holds more than 4 bytes in cell B2, which is the limit for one cell."},
        // Four bytes of GBK are six of UTF-8, and the limit counts UTF-8.
        {"GBK counted as UTF-8", cell, Utf8ToGbk("中文", ""),
         "The table holds more than 4 bytes in cell A1, which is the limit for one cell."},
        {"cells up to the limit, the header's and empty ones counted", cells, "a,b\n1,\n,2\n",
         "UTF-8\nheader: a|b\n2: 1|\n3: |2\n"},
        {"a cell past the limit", cells, "a,b\n1,\n,2\n3\n",
         "The table has more than 6 cells, which is the limit for a table: row 4 is past it."},
        {"text up to the limit", text, "ab,c\n\"d\"\"\",e\n", "UTF-8\nheader: ab|c\n2: d\"|e\n"},
        {"text past the limit", text, "ab,c\nd,e\nfg\n",
         "The table holds more than 6 bytes of text, which is the limit for a table: row 3 is "
         "past it."},
        {"a file at the limit", file, "a,b\n1,2\n", "UTF-8\nheader: a|b\n2: 1|2\n"},
        {"a file past the limit", file, "a,b\n1,2\n\n",
         "The table is larger than the limit of 8 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Outcome(c.Bytes, TTextEncoding::Detect, c.Limits), c.Outcome);
    }
}

// Rows of a table whose header its user refuses are never kept: a wide
// table of one-letter cells cost 900 MB before its header was looked at.
TEST(CsvTable, ChecksTheHeaderBeforeAnyRowIsKept) {
    // A thousand good rows, then a quote never closed. If rows were read before the header check,
    // the unclosed-quote message would surface instead of the callback's.
    std::string csv = "a,b\n";
    for (int row = 0; row < 1000; ++row)
        csv += "1,2\n";
    csv += "\"never closed\n";
    std::vector<std::vector<std::string>> seen;
    // Records every header it is shown, then refuses it by throwing.
    const auto refuse = [&seen](const std::vector<std::string>& header) {
        seen.push_back(header);
        throw Exception("no such field");
    };
    // The refusal's own message comes out, and the header was seen exactly once, before any row or
    // the open quote was reached.
    EXPECT_EQ(MessageOf([&] { ReadCsv(csv, TTextEncoding::Detect, {}, refuse); }), "no such field");
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"a", "b"}}));

    // Taken, the header is checked once and the rows are read on.
    seen.clear();
    const auto take = [&seen](const std::vector<std::string>& header) { seen.push_back(header); };
    // The leading empty and comma-only lines are skipped but still counted, so the header is
    // record 3 and its one row is numbered 4.
    EXPECT_EQ(Describe(ReadCsv("\n,\na,b\n1,2\n", TTextEncoding::Detect, {}, take)),
              "header: a|b\n4: 1|2\n");
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
