// Symbols of other senders' software that declare their character set by
// ECI, written by a second encoder: read as their fields, and the report
// says which set the symbol declared.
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

std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8, "test");
}

// A symbol of the record's text in the set, written by a second encoder.
TGrayPage ZintSymbol(int eci, const std::string& bytes) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          ZBarcode_Delete);
    symbol->symbology = BARCODE_PDF417;
    symbol->input_mode = DATA_MODE;
    symbol->eci = eci;
    symbol->scale = 1.5f; // 3 pixels a module
    EXPECT_LT(ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size())),
              ZINT_ERROR)
        << symbol->errtxt;
    EXPECT_LT(ZBarcode_Buffer(symbol.get(), 0), ZINT_ERROR) << symbol->errtxt;
    TGrayPage page = WhitePage(symbol->bitmap_width + 60, symbol->bitmap_height + 60);
    for (int y = 0; y < symbol->bitmap_height; ++y)
        for (int x = 0; x < symbol->bitmap_width; ++x)
            if (symbol->bitmap[3 * (y * symbol->bitmap_width + x)] < 128)
                At(page, x + 30, y + 30) = 0;
    return page;
}

TEST(EciSymbolTest, OtherSendersSymbolsReadAsTheirFields) {
    const std::string record = GbkRecord("ECI-7");
    const std::string utf8 = GbkToUtf8(record, "record");
    std::string utf16be;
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
        EXPECT_TRUE(found[0].EciProtocol);
        const TScannedSymbol symbol = ScannedSymbol("other.png", 1, found[0]);
        EXPECT_EQ(symbol.Ecis, std::vector<int>{c.Eci});
        EXPECT_EQ(symbol.Parsed.Fields.BarcodeNumber, "ECI-7");
        EXPECT_EQ(symbol.Parsed.Fields.IssuingUnit, Gbk("国务院办公厅"));
        if (c.Eci != 25) {
            EXPECT_EQ(symbol.Record, record);
        }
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
