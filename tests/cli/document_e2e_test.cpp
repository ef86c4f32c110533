// End to end with real parts: trelvanic-cli writes the document, LibreOffice
// lays it out as PDF, poppler rasterises the page, and zxing-cpp reads the
// barcode on it back to the exact record bytes.
#include "document_record.h"
#include "export_document.h"
#include "gbk_codec.h"
#include "office_conversion.h"
#include "pdf417_decoder.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using trelvanic::test::ConvertToPdf;
using trelvanic::test::RunProgram;

// The steps run in order, each passing a file in the one temporary folder to the next: CLI to
// .docx, LibreOffice to PDF, pdftoppm to PGM, then decoding. Each ASSERT stops the test, because a
// later step has no input without the earlier one.
TEST(DocumentEndToEndTest, TheDocumentPrintsTheSymbolAndTheTextsInOrder) {
    QTemporaryDir dir;
    const QString docx = dir.filePath("document.docx");
    // Options and values alternate in pairs. The title's LF is expected to come back as CR LF in
    // the record built below.
    const QStringList fields{"--barcode-number",  "2026/017",
                             "--issuing-unit",    "市档案局",
                             "--document-number", "档发〔2026〕17号",
                             "--document-title",  "关于\n年度归档",
                             "--secrecy-level",   "秘密",
                             "--secrecy-period",  "10年",
                             "--urgency",         "特急",
                             "--document-date",   "20261211",
                             "--barcode-maker",   "市档案局",
                             "--barcode-date",    "20261211"};
    QString output;
    ASSERT_TRUE(RunProgram(TRELVANIC_CLI,
                           QStringList{"document"} + fields + QStringList{"--output", docx}, 30,
                           output))
        << output.toStdString();

    ASSERT_TRUE(ConvertToPdf(dir.path(), {docx}, output)) << output.toStdString();
    const QString pdf = dir.filePath("document.pdf");

    // With -singlefile, pdftoppm writes "page.pgm" with no page-number suffix, which is the name
    // the next line opens.
    ASSERT_TRUE(RunProgram("pdftoppm", {"-r", "300", "-gray", "-singlefile", pdf, dir.filePath("page")},
                           60, output))
        << output.toStdString();
    // Grayscale8 gives one byte a pixel. The stride is passed separately because QImage pads each
    // row to 32 bits, so bytesPerLine can exceed width.
    const QImage page = QImage(dir.filePath("page.pgm")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    const trelvanic::test::DecodedSymbol decoded = trelvanic::test::DecodePDF417Image(
        page.constBits(), page.width(), page.height(), static_cast<int>(page.bytesPerLine()));
    ASSERT_TRUE(decoded.Ok) << decoded.Error;

    // The expected record is built on its own from the same values: text fields as GBK, with the
    // number and dates left as ASCII. Comparing in hex shows which byte differs.
    TDocumentFields expected;
    expected.BarcodeNumber = "2026/017";
    expected.IssuingUnit = Utf8ToGbk("市档案局", "");
    expected.DocumentNumber = Utf8ToGbk("档发〔2026〕17号", "");
    expected.DocumentTitle = Utf8ToGbk("关于\r\n年度归档", "");
    expected.SecrecyLevel = Utf8ToGbk("秘密", "");
    expected.SecrecyPeriod = Utf8ToGbk("10年", "");
    expected.Urgency = Utf8ToGbk("特急", "");
    expected.DocumentDate = "20261211";
    expected.BarcodeMaker = Utf8ToGbk("市档案局", "");
    expected.BarcodeDate = "20261211";
    const std::string record = BuildDocumentRecord(expected);
    EXPECT_EQ(trelvanic::test::Hex(decoded.Bytes),
              trelvanic::test::Hex(std::vector<uint8_t>(record.begin(), record.end())));

    QString text;
    ASSERT_TRUE(RunProgram("pdftotext", {pdf, "-"}, 60, text)) << text.toStdString();
    const QStringList inOrder{"公文二维条码信息字段表",
                              "条码版本标识：GB0626-2005",
                              "条码编号：2026/017",
                              "文件标题：关于",
                              "秘密等级：秘密10年",
                              "紧急程度：特急",
                              "自定义字段：",
                              "使用方法：鼠标右击条码图片复制后可粘贴至其他文档。",
                              ProductWebSite};
    // The layout adds blanks between Chinese and Latin text and wraps long lines.
    QString flowing = text;
    // With all whitespace gone, "秘密等级：秘密10年" matches even when the layout puts a blank or line
    // break between the level and the period.
    flowing.remove(QRegularExpression("\\s"));
    qsizetype from = 0;
    for (const QString& piece : inOrder) {
        // Each search starts after the previous match, so a piece that appears only earlier counts
        // as out of order. On a miss `from` stays put, so the later pieces are still checked.
        const qsizetype at = flowing.indexOf(piece, from);
        EXPECT_GE(at, 0) << piece.toStdString() << " missing or out of order in:\n"
                         << text.toStdString();
        if (at >= 0) from = at + piece.size();
    }
}

} // namespace
