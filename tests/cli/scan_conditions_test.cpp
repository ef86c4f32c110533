// Our own symbols as a scanner delivers them: printed at the window's size
// (one module 1/96 inch wide, rows 2/96 inch high) on a white A4 page,
// scanned at 150, 200 and 300 dpi, then blurred, noisy, turned a little and
// JPEG-compressed, one at a time and all together. trelvanic-cli scan must
// read every page at 200 and 300 dpi to the exact record; at 150 dpi a page
// may give nothing, but never a wrong record, and the read rate is logged.
#include "hex_text.h"
#include "cli_runner.h"
#include "scanned_records.h"
#include "scan_simulation.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using trelvanic::test::AreaResample;
using trelvanic::test::RunCli;
using trelvanic::test::ScanCondition;
using trelvanic::test::ScanConditions;
using trelvanic::test::WriteScan;

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The window's symbol (one pixel per module, rows two high) on an A4 page
// scanned at `dpi`, under `condition`.
std::string ScannedPage(const QImage& symbol, int dpi, const ScanCondition& condition,
                        bool clockwise, unsigned seed, const QString& path) {
    const double scale = dpi / 96.0;
    QImage page(static_cast<int>(std::lround(8.27 * dpi)),
                static_cast<int>(std::lround(11.69 * dpi)), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    const QImage tile = AreaResample(symbol, scale);
    // Where the top of a document's first page holds the symbol.
    const QRect placed(dpi, dpi * 3 / 2, tile.width(), tile.height());
    {
        QPainter painter(&page);
        if (condition.Turn != 0) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QTransform turn;
            turn.translate(placed.center().x(), placed.center().y());
            turn.rotate(clockwise ? condition.Turn : -condition.Turn);
            turn.translate(-tile.width() / 2.0, -tile.height() / 2.0);
            painter.setTransform(turn);
            painter.drawImage(QPoint(0, 0), tile);
        } else {
            painter.drawImage(placed.topLeft(), tile);
        }
    }
    return WriteScan(std::move(page), dpi, condition, seed, path);
}

struct Record {
    const char* Name;
    std::vector<std::string> Fields;
};

const Record Records[] = {
    {"short", {"--barcode-number", "7"}},
    {"filled", {"--barcode-number",  "JN-2024-000153",
                "--issuing-unit",    "江南省人民政府办公厅",
                "--document-type",   "通知",
                "--document-number", "江南政办发〔2024〕15号",
                "--main-recipient",  "各市、县人民政府，省直各单位",
                "--document-title",  "关于加强政务信息化\n项目建设管理的通知",
                "--secrecy-level",   "秘密",
                "--secrecy-period",  "10年",
                "--urgency",         "特急",
                "--release-level",   "主动公开",
                "--barcode-maker",   "江南省人民政府办公厅"}},
    {"long",
     {"--barcode-number", "2026/0917", "--issuing-unit", "北河市档案局", "--document-title",
      "关于印发《北河市档案工作规范》的通知\n附件：实施细则", "--custom-field",
      std::string("收文登记：") +
          [] {
              std::string text;
              for (int i = 0; i < 24; ++i)
                  text += "第" + std::to_string(i + 1) + "项已归档，";
              return text;
          }()}},
};

TEST(ScanConditions, EverySymbolReadsAt200And300DpiAndNoneIsMisread) {
    QTemporaryDir dir;
    // To look at the pages of a failure.
    if (qEnvironmentVariableIsSet("TRELVANIC_KEEP_SCANS")) {
        dir.setAutoRemove(false);
        std::printf("pages kept in %s\n", dir.path().toUtf8().constData());
    }
    const std::vector<std::string> dates{"--document-date", "20260105", "--barcode-date",
                                         "20260106"};
    struct Page {
        std::string File;
        std::string Record; // hex
        int Dpi;
        const ScanCondition* Scanned;
    };
    std::vector<Page> pages;
    unsigned seed = 1;
    for (size_t r = 0; r < std::size(Records); ++r) {
        const Record& record = Records[r];
        const std::vector<std::string> fields = Concat(record.Fields, dates);
        const auto built = RunCli(Concat({"record"}, fields));
        ASSERT_EQ(built.ExitCode, 0) << built.Err;
        const QString png = dir.filePath(QString("%1.png").arg(record.Name));
        const auto document = RunCli(
            Concat(Concat({"document"}, fields),
                   {"--output", dir.filePath("d.docx").toStdString(), "--png", png.toStdString()}));
        ASSERT_EQ(document.ExitCode, 0) << document.Err;
        const QImage symbol = QImage(png).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(symbol.isNull());
        for (const int dpi : {150, 200, 300})
            for (const ScanCondition& condition : ScanConditions)
                pages.push_back(
                    {ScannedPage(
                         symbol, dpi, condition, r % 2 == 0, seed++,
                         dir.filePath(
                             QString("%1-%2-%3").arg(record.Name).arg(dpi).arg(condition.Name))),
                     ToHex(built.Out), dpi, &condition});
    }

    std::vector<std::string> files;
    for (const Page& page : pages)
        files.push_back(page.File);
    std::map<std::string, std::vector<std::string>> read = trelvanic::test::ScannedRecords(files);

    // "150 dpi" or "300 dpi, turned3" -> (read, pages)
    std::map<std::string, std::pair<int, int>> rate;
    std::string missed;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.File);
        const std::vector<std::string>& symbols = read[page.File];
        // A symbol read wrong would register a wrong document: never allowed.
        for (const std::string& hex : symbols)
            EXPECT_EQ(hex, page.Record);
        EXPECT_LE(symbols.size(), 1u);
        const bool ok = symbols.size() == 1 && symbols[0] == page.Record;
        if (page.Dpi != 150 && page.Scanned->Required) {
            EXPECT_TRUE(ok) << "not read at " << page.Dpi << " dpi";
        }
        auto& counts = rate[std::to_string(page.Dpi) + " dpi" +
                            (page.Scanned->Required ? "" : std::string(", ") + page.Scanned->Name)];
        ++counts.second;
        if (ok) {
            ++counts.first;
        } else {
            missed += " " + page.File.substr(page.File.rfind('/') + 1);
        }
    }
    for (const auto& [which, counts] : rate) {
        const std::string line =
            std::to_string(counts.first) + " of " + std::to_string(counts.second) + " read";
        std::printf("%s: %s\n", which.c_str(), line.c_str());
        RecordProperty(which, line);
    }
    if (!missed.empty()) std::printf("not read:%s\n", missed.c_str());
}

} // namespace
