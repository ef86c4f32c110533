// trelvanic-cli scan as an office system meets it: symbols of our own
// documents read back from pictures and PDF pages into the same fields, in
// file and page order, with exit codes that say which files gave nothing.
#include "cli_runner.h"
#include "document_record.h"
#include "gbk_codec.h"
#include "scan_fixtures.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using trelvanic::test::RunCli;
using trelvanic::test::TiffOf;

// A symbol as the window makes it, written by the tool itself, enlarged with
// a quiet zone as a printed and scanned page would show it.
QImage SymbolOf(const std::vector<std::string>& fieldOptions) {
    QTemporaryDir dir;
    const std::string png = dir.filePath("s.png").toStdString();
    std::vector<std::string> args{"document"};
    args.insert(args.end(), fieldOptions.begin(), fieldOptions.end());
    args.insert(args.end(), {"--output", dir.filePath("d.docx").toStdString(), "--png", png});
    EXPECT_EQ(RunCli(args).ExitCode, 0);
    const QImage symbol(QString::fromStdString(png));
    QImage page(symbol.width() * 3 + 60, symbol.height() * 3 + 60, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QRect(30, 30, symbol.width() * 3, symbol.height() * 3), symbol);
    return page;
}

// A picture as the finder sees it, for the scan fixtures' file writers.
TGrayPage GrayOf(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    TGrayPage page{gray.width(), gray.height(), {}};
    for (int y = 0; y < gray.height(); ++y)
        page.Pixels.insert(page.Pixels.end(), gray.constScanLine(y),
                           gray.constScanLine(y) + gray.width());
    return page;
}

QJsonArray Scan(const std::vector<std::string>& files, int expectedExit) {
    std::vector<std::string> args{"scan"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--format", "json"});
    const auto result = RunCli(args);
    EXPECT_EQ(result.ExitCode, expectedExit) << result.Err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.Out)).array();
}

TEST(CliScan, PicturesAndPdfPagesReadBackInOrder) {
    QTemporaryDir dir;
    const std::string single = dir.filePath("单页.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "A-1", "--issuing-unit", "江南省档案局"})
                    .save(QString::fromStdString(single)));

    const std::string pdf = dir.filePath("two pages.pdf").toStdString();
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        painter.drawImage(QPoint(300, 300),
                          SymbolOf({"--barcode-number", "P-1", "--document-title", "第一\n第二"}));
        writer.newPage();
        painter.drawImage(QPoint(600, 1200),
                          SymbolOf({"--barcode-number", "P-2", "--secrecy-level", "机密",
                                    "--secrecy-period", "5年", "--urgency", "特急"}));
    }

    const QJsonArray symbols = Scan({single, pdf}, 0);
    ASSERT_EQ(symbols.size(), 3);
    const auto field = [&](int i, const char* name) {
        return symbols[i].toObject()["fields"].toObject()[name].toString().toStdString();
    };
    EXPECT_EQ(symbols[0].toObject()["file"].toString().toStdString(), single);
    EXPECT_EQ(field(0, "BarcodeNumber"), "A-1");
    EXPECT_EQ(field(0, "IssuingUnit"), "江南省档案局");
    EXPECT_EQ(symbols[1].toObject()["page"].toInt(), 1);
    EXPECT_EQ(field(1, "DocumentTitle"), "第一\r\n第二");
    EXPECT_EQ(symbols[2].toObject()["page"].toInt(), 2);
    EXPECT_EQ(field(2, "SecrecyLevel"), "机密");
    EXPECT_EQ(field(2, "SecrecyPeriod"), "5年");
    EXPECT_EQ(field(2, "Urgency"), "特急");
    for (const auto& symbol : symbols)
        EXPECT_TRUE(symbol.toObject()["problems"].toArray().isEmpty());
}

TEST(CliScan, ExitCodesSayWhichFilesGaveNothing) {
    QTemporaryDir dir;
    const std::string symbol = dir.filePath("s.png").toStdString();
    ASSERT_TRUE(SymbolOf({"--barcode-number", "1"}).save(QString::fromStdString(symbol)));
    const std::string blank = dir.filePath("blank.png").toStdString();
    QImage white(400, 300, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(QString::fromStdString(blank)));
    const std::string text = dir.filePath("note.txt").toStdString();
    std::ofstream(text) << "not a picture";

    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    };
    const Case cases[] = {
        {"a symbol", {"scan", symbol}, 0, ""},
        {"a page without a symbol",
         {"scan", symbol, blank},
         6,
         "No document barcode was found in \"" + blank + "\""},
        {"not a picture",
         {"scan", text, symbol},
         1,
         "\"" + text + "\": it is not a PNG, JPEG, TIFF or PDF file"},
        {"missing", {"scan", dir.filePath("gone.png").toStdString()}, 1, "gone.png"},
        {"no file", {"scan"}, 2, "Give the scan files"},
        {"bad format", {"scan", symbol, "--format", "xml"}, 2, "text, json or csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto result = RunCli(c.Args);
        EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
        EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
    }
    // What was read is printed even when another file failed.
    EXPECT_NE(RunCli({"scan", text, symbol}).Out.find("条码编号：1"), std::string::npos);

    // A page on which the decoder reads out of bounds, before a page with a
    // symbol in the same file: under AddressSanitizer its reading fails
    // (exit 1, the page named), else it reads as nothing; either way the
    // tool goes on to the file's next page and to the next file.
    const std::string damaged = dir.filePath("damaged.tif").toStdString();
    std::ofstream(damaged, std::ios::binary)
        << TiffOf({{GrayOf(QImage(TRELVANIC_DECODER_FAULT_PAGE))},
                   {GrayOf(SymbolOf({"--barcode-number", "2"}))}});
    const auto fault = RunCli({"scan", damaged, symbol});
    EXPECT_TRUE(fault.ExitCode == 0 || fault.ExitCode == 1) << fault.ExitCode << fault.Err;
    if (fault.ExitCode == 1) {
        EXPECT_NE(fault.Err.find("Cannot read page 1 of \"" + damaged + "\""), std::string::npos)
            << fault.Err;
    }
    EXPECT_NE(fault.Out.find(damaged + ", page 2:\n  条码编号：2"), std::string::npos) << fault.Out;
    EXPECT_NE(fault.Out.find("条码编号：1"), std::string::npos) << fault.Out;
}

} // namespace
