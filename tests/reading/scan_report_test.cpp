// The three forms of a reading's result: JSON that a program parses back to
// the same fields, CSV that a spreadsheet opens as the ledger (UTF-8 with a
// byte order mark, multi-line values quoted, formulas defused), text for a
// terminal.
#include "document_record.h"
#include "gbk_codec.h"
#include "scan_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives the GBK bytes that the record fields hold, built from readable UTF-8 literals.
std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8, "test");
}

// Two symbols whose fields differ only in the custom field. The first has a file name with a
// comma, quotes and a slash, a title with CR LF, and a custom value that starts with an equals
// sign. The second's custom value holds a caret, so its record reads back as ambiguous.
std::vector<TScannedSymbol> Sample() {
    TDocumentFields fields;
    fields.BarcodeNumber = "2026-0142";
    fields.IssuingUnit = Gbk("省档案局");
    fields.DocumentTitle = Gbk("关于\r\n通知");
    fields.SecrecyLevel = Gbk("秘密");
    fields.SecrecyPeriod = Gbk("10年");
    fields.Urgency = Gbk("无");
    fields.CustomField = "=HYPERLINK(\"x\")";
    TDocumentFields ambiguous = fields;
    ambiguous.CustomField = "a^b";
    return {ScannedSymbol("收文/第1批, \"扫描\".pdf", 2, BuildDocumentRecord(fields)),
            ScannedSymbol("b.png", 1, BuildDocumentRecord(ambiguous))};
}

// The first symbol is read whole. The second loses only its custom field to the extra caret, and
// the fields before that field still come through.
TEST(ScanReportTest, JsonGivesEveryFieldByNameAndNullWhereNotRead) {
    const std::string json = ScanReportJson(Sample());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    const QJsonArray symbols = document.array();
    ASSERT_EQ(symbols.size(), 2);
    const QJsonObject first = symbols[0].toObject();
    EXPECT_EQ(first["file"].toString(), QString::fromUtf8("收文/第1批, \"扫描\".pdf"));
    EXPECT_EQ(first["page"].toInt(), 2);
    EXPECT_FALSE(first["ambiguous"].toBool());
    const QJsonObject fields = first["fields"].toObject();
    // One name for each document field, the empty ones included, which matches the 14 field
    // columns of the CSV header.
    EXPECT_EQ(fields.size(), 14);
    EXPECT_EQ(fields["IssuingUnit"].toString(), QString::fromUtf8("省档案局"));
    // JSON keeps the CR LF in the title as it was, while the text form breaks and indents it.
    EXPECT_EQ(fields["DocumentTitle"].toString(), QString::fromUtf8("关于\r\n通知"));
    EXPECT_EQ(fields["SecrecyLevel"].toString(), QString::fromUtf8("秘密"));
    EXPECT_EQ(fields["SecrecyPeriod"].toString(), QString::fromUtf8("10年"));
    EXPECT_TRUE(first["problems"].toArray().isEmpty());
    // Only the opening of record_hex is pinned; the rest follows from the fields built above.
    EXPECT_TRUE(first["record_hex"].toString().startsWith("4742303632362D32303035"));

    const QJsonObject second = symbols[1].toObject();
    EXPECT_TRUE(second["ambiguous"].toBool());
    EXPECT_TRUE(second["fields"].toObject()["CustomField"].isNull());
    EXPECT_EQ(second["fields"].toObject()["IssuingUnit"].toString(), QString::fromUtf8("省档案局"));
    // The one problem is the ambiguity that the extra caret causes.
    EXPECT_EQ(second["problems"].toArray().size(), 1);

    // An empty list still gives a JSON array, followed by a newline.
    EXPECT_EQ(ScanReportJson({}), "[]\n");
}

TEST(ScanReportTest, CsvOpensAsALedger) {
    const std::string csv = ScanReportCsv(Sample());
    // The byte order mark comes before the header so a spreadsheet takes the file as UTF-8, and
    // every row ends with CR LF.
    const std::string header =
        "\xEF\xBB\xBF文件,页码,条码编号,发文单位,文种或刊名,文号或期号,主送单位,"
        "文件标题,秘密等级,保密期限,紧急程度,成文日期,发布层次,条码制作单位,"
        "条码制作日期,自定义字段,问题\r\n";
    ASSERT_EQ(csv.substr(0, header.size()), header);
    // The file name is quoted for its comma, with its inner quotes doubled. Empty fields are empty
    // cells. The CR LF title is quoted. The custom value gets a leading apostrophe so it is not
    // run as a formula. The problems cell stays empty.
    const std::string firstRow =
        "\"收文/第1批, \"\"扫描\"\".pdf\",2,2026-0142,省档案局,,,,"
        "\"关于\r\n通知\",秘密,10年,无,,,,,\"'=HYPERLINK(\"\"x\"\")\",\r\n";
    EXPECT_EQ(csv.substr(header.size(), firstRow.size()), firstRow);
    EXPECT_NE(csv.find("b.png,1,"), std::string::npos);
}

TEST(ScanReportTest, TextNamesWhereEachSymbolWasAndWhatIsWrong) {
    const std::string text = ScanReportText(Sample());
    EXPECT_NE(text.find("收文/第1批, \"扫描\".pdf, page 2:\n  条码编号：2026-0142\n"),
              std::string::npos);
    // The second line of a value is indented under the first, and CR LF becomes one line break.
    EXPECT_NE(text.find("  文件标题：关于\n      通知\n"), std::string::npos) << text;
    EXPECT_NE(text.find("b.png, page 1:"), std::string::npos);
    EXPECT_NE(text.find("  自定义字段：(not read)\n"), std::string::npos);
    EXPECT_NE(text.find("  ! The record holds 1 caret(s) more"), std::string::npos);
    // The raw record is shown as text after the fields.
    EXPECT_NE(text.find("  record: GB0626-2005^2026-0142^"), std::string::npos);
}

} // namespace
