// Symbols of other senders' software that declare their character set by
// ECI: the record comes out in code page 936, as our own symbols carry it,
// and the report says which set the symbol declared.
#include "eci_content.h"
#include "gbk_codec.h"
#include "scan_fixtures.h"
#include "scan_report.h"
#include "symbol_finder.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <string>
#include <vector>

using namespace trelvanic::test;

namespace {

// Converts UTF-8 test text to the GBK form the record is expected in.
std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8, "test");
}

TEST(EciContentTest, DeclaredChineseAndUnicodeSetsBecomeTheRecordsCodePage) {
    const std::string utf16be("\x51\x6C\x65\x87", 4); // 公文
    // A leading "]L1" is dropped when present. Each backslash followed by six digits declares the
    // set for the bytes after it; a doubled backslash stands for one, and a backslash without six
    // digits stays as it is. An unread set, bytes invalid in their set, a character GBK lacks, or
    // a cut UTF-16 unit leave the bytes unconverted and report a problem.
    const struct {
        std::string Name;
        std::string Protocol;
        std::string Record;
        std::vector<int> Ecis;
        bool Problem;
    } cases[] = {
        {"UTF-8", "]L1\\000026A^公文^|", Gbk("A^公文^|"), {26}, false},
        {"GBK", "]L1\\000031" + Gbk("公文"), Gbk("公文"), {31}, false},
        {"GB 2312", "\\000029" + Gbk("公文"), Gbk("公文"), {29}, false},
        {"UTF-16BE", "\\000025" + utf16be, Gbk("公文"), {25}, false},
        {"Latin-1 ASCII", "\\000003GB0626-2005", "GB0626-2005", {3}, false},
        {"a doubled backslash is one", "\\000026a\\\\b", "a\\b", {26}, false},
        {"bytes before a designator as they are", Gbk("公") + "\\000026文",
         Gbk("公文"), {26}, false},
        {"two sets", "\\000026公\\000031" + Gbk("文"), Gbk("公文"), {26, 31}, false},
        {"a set not read here", "\\000020abc", "abc", {20}, true},
        {"UTF-8 that is not", "\\000026a\xFF", "a\xFF", {26}, true},
        {"a character code page 936 lacks", "\\000026\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80",
         {26}, true},
        {"UTF-16 cut short", "\\000025\x51", "\x51", {25}, true},
        {"a backslash without digits", "\\000026a\\12b", "a\\12b", {26}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEciContent content = ContentOfEciProtocol(c.Protocol);
        EXPECT_EQ(content.Record, c.Record);
        EXPECT_EQ(content.Ecis, c.Ecis);
        // Only whether any problem was reported is checked, not its wording.
        EXPECT_EQ(!content.Problems.empty(), c.Problem);
    }
}

// A symbol of the record's text in the set, written by a second encoder.
TGrayPage ZintSymbol(int eci, const std::string& bytes) {
    // The unique_ptr frees the symbol with ZBarcode_Delete when the function returns.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          ZBarcode_Delete);
    symbol->symbology = BARCODE_PDF417;
    // DATA_MODE passes the bytes through as they are, so the ECI given declares their set.
    symbol->input_mode = DATA_MODE;
    symbol->eci = eci;
    symbol->scale = 1.5f; // 3 pixels a module
    // Results below ZINT_ERROR, which include warnings, are accepted; only errors fail the test.
    EXPECT_LT(ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size())),
              ZINT_ERROR)
        << symbol->errtxt;
    EXPECT_LT(ZBarcode_Buffer(symbol.get(), 0), ZINT_ERROR) << symbol->errtxt;
    // A 30-pixel white margin on every side gives the finder a quiet zone around the symbol.
    TGrayPage page = WhitePage(symbol->bitmap_width + 60, symbol->bitmap_height + 60);
    for (int y = 0; y < symbol->bitmap_height; ++y)
        for (int x = 0; x < symbol->bitmap_width; ++x)
            if (symbol->bitmap[3 * (y * symbol->bitmap_width + x)] < 128)
                At(page, x + 30, y + 30) = 0;
    return page;
}

TEST(EciContentTest, OtherSendersSymbolsReadAsTheirFields) {
    const std::string record = GbkRecord("ECI-7");
    const std::string utf8 = GbkToUtf8(record, "record");
    std::string utf16be;
    // Each UTF-16 code unit is written high byte first; every character here is one unit.
    for (const char16_t c : std::u16string(u"GB0626-2005^ECI-7^国务院办公厅^|")) {
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xFF);
    }
    const struct {
        int Eci;
        std::string Bytes;
    } cases[] = {{26, utf8}, {31, record}, {32, record}, {25, utf16be}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Eci);
        const std::vector<TFoundSymbol> found = FindSymbols(ZintSymbol(c.Eci, c.Bytes));
        ASSERT_EQ(found.size(), 1u);
        // The finder reports that the symbol carried ECI designators.
        EXPECT_TRUE(found[0].EciProtocol);
        const TScannedSymbol symbol = ScannedSymbol("other.png", 1, found[0]);
        EXPECT_EQ(symbol.Ecis, std::vector<int>{c.Eci});
        EXPECT_EQ(symbol.Parsed.Fields.BarcodeNumber, "ECI-7");
        EXPECT_EQ(symbol.Parsed.Fields.IssuingUnit, Gbk("国务院办公厅"));
        // The UTF-16 bytes are built from the literal rather than from the fixture's record, so
        // under 25 only the parsed fields are checked.
        if (c.Eci != 25) {
            EXPECT_EQ(symbol.Record, record);
        }
        // The report lists the declared set as "eci": [n].
        EXPECT_NE(ScanReportJson({symbol}).find("\"eci\": [" + std::to_string(c.Eci) + "]"),
                  std::string::npos);
    }
    // Our own symbols declare nothing, and the report says nothing of it.
    const std::vector<TFoundSymbol> ours = FindSymbols(SymbolPage(record));
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_FALSE(ours[0].EciProtocol);
    EXPECT_EQ(ScanReportJson({ScannedSymbol("ours.png", 1, ours[0])}).find("\"eci\""),
              std::string::npos);
}

} // namespace
