// Our own symbols as a scanner delivers them: printed at the window's size
// (one module 1/96 inch wide, rows 2/96 inch high) on a white A4 page,
// scanned at 150, 200 and 300 dpi, then blurred, noisy, turned a little and
// JPEG-compressed, one at a time and all together. trelvanic-cli scan must
// read every page at 200 and 300 dpi to the exact record; at 150 dpi a page
// may give nothing, but never a wrong record, and the read rate is logged.
#include "hex_text.h"
#include "cli_runner.h"

#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using trelvanic::test::RunCli;

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Resamples to `scale` output pixels per input pixel, each output pixel the
// mean of the area it covers: what a scanner's sensor does, so a module that
// falls across two pixels greys both instead of widening one.
QImage AreaResample(const QImage& gray, double scale) {
    const auto weights = [scale](int from, int to) {
        // For each output pixel: (first input pixel, weights of the inputs it covers).
        std::vector<std::pair<int, std::vector<double>>> table(static_cast<size_t>(to));
        for (int out = 0; out < to; ++out) {
            const double begin = out / scale, end = (out + 1) / scale;
            auto& [first, w] = table[static_cast<size_t>(out)];
            first = static_cast<int>(std::floor(begin));
            for (int in = first; in < from && in < end; ++in)
                w.push_back((std::min(end, in + 1.0) - std::max(begin, double(in))) * scale);
        }
        return table;
    };
    const int width = static_cast<int>(std::lround(gray.width() * scale));
    const int height = static_cast<int>(std::lround(gray.height() * scale));
    const auto across = weights(gray.width(), width);
    const auto down = weights(gray.height(), height);
    std::vector<double> rows(static_cast<size_t>(width) * static_cast<size_t>(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            const auto& [first, w] = across[static_cast<size_t>(x)];
            for (size_t i = 0; i < w.size(); ++i)
                sum += w[i] * gray.constScanLine(y)[first + static_cast<int>(i)];
            rows[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                sum;
        }
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            const auto& [first, w] = down[static_cast<size_t>(y)];
            for (size_t i = 0; i < w.size(); ++i)
                sum += w[i] * rows[static_cast<size_t>(first + static_cast<int>(i)) *
                                       static_cast<size_t>(width) +
                                   static_cast<size_t>(x)];
            out.scanLine(y)[x] = static_cast<uchar>(std::clamp(std::lround(sum), 0L, 255L));
        }
    return out;
}

// A separable Gaussian over `area` only: outside it the page is white, which
// a blur leaves white.
void GaussianBlur(QImage& page, QRect area, double sigma) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
    for (double& k : kernel)
        k /= total;
    area = area.adjusted(-radius, -radius, radius, radius).intersected(page.rect());
    const auto pass = [&](bool across) {
        const QImage source = page.copy();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                double sum = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = std::clamp(across ? x + i : x, 0, page.width() - 1);
                    const int sy = std::clamp(across ? y : y + i, 0, page.height() - 1);
                    sum += kernel[static_cast<size_t>(i + radius)] * source.constScanLine(sy)[sx];
                }
                page.scanLine(y)[x] = static_cast<uchar>(std::clamp(std::lround(sum), 0L, 255L));
            }
    };
    pass(true);
    pass(false);
}

// Sensor noise over the whole page, seeded so a failure repeats. Drawn from a
// table of normal samples: a draw per pixel would take seconds a page.
void AddNoise(QImage& page, double sigma, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0, sigma);
    std::vector<int> samples(1 << 16);
    for (int& sample : samples)
        sample = static_cast<int>(std::lround(normal(random)));
    uint32_t state = seed * 2654435761u + 1; // xorshift32, never zero
    for (int y = 0; y < page.height(); ++y) {
        uchar* line = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            line[x] = static_cast<uchar>(std::clamp(line[x] + samples[state >> 16], 0, 255));
        }
    }
}

struct Condition {
    const char* Name;
    bool Blur = false;
    double Noise = 0; // standard deviation in grey levels
    double Turn = 0;  // degrees, clockwise for one record, anticlockwise for the next
    bool Jpeg = false;
    // Whether every page must read at 200 and 300 dpi, or its rate is only logged.
    bool Required = true;
};

// Noise of 8 grey levels is a cheap office scanner's paper white; 1.5
// degrees is the skew a feeder usually stays within. Together with blur and
// JPEG they leave the reader a thin margin at 200 dpi: with twice the noise,
// or a 2 degree skew, some pages there give nothing.
const Condition Conditions[] = {
    {"clean"},
    {"blur", true},
    {"noise", false, 8},
    {"turned", false, 0, 1.5},
    {"jpeg", false, 0, 0, true},
    {"all", true, 8, 1.5, true},
    // A feeder can skew a sheet this much, but rows two modules high leave the
    // reader too little of each row to follow it: logged until it copes.
    {"turned3", false, 0, 3, false, false},
};

// The window's symbol (one pixel per module, rows two high) on an A4 page
// scanned at `dpi`, under `condition`; written as PNG, or JPEG at quality 75.
std::string ScannedPage(const QImage& symbol, int dpi, const Condition& condition, bool clockwise,
                        unsigned seed, const QString& path) {
    const double scale = dpi / 96.0;
    QImage page(static_cast<int>(std::lround(8.27 * dpi)),
                static_cast<int>(std::lround(11.69 * dpi)), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    const QImage tile = AreaResample(symbol, scale);
    // Where the top of a document's first page holds the symbol.
    const QRect placed(dpi, dpi * 3 / 2, tile.width(), tile.height());
    QRect touched = placed;
    {
        QPainter painter(&page);
        if (condition.Turn != 0) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QTransform turn;
            turn.translate(placed.center().x(), placed.center().y());
            turn.rotate(clockwise ? condition.Turn : -condition.Turn);
            turn.translate(-tile.width() / 2.0, -tile.height() / 2.0);
            painter.setTransform(turn);
            touched = turn.mapRect(QRectF(tile.rect())).toAlignedRect();
            painter.drawImage(QPoint(0, 0), tile);
        } else {
            painter.drawImage(placed.topLeft(), tile);
        }
    }
    // Optics and toner spread: about a tenth of a millimetre, whatever the dpi.
    if (condition.Blur) GaussianBlur(page, touched, 0.4 * scale);
    if (condition.Noise > 0) AddNoise(page, condition.Noise, seed);
    QImageWriter writer(path + (condition.Jpeg ? ".jpg" : ".png"));
    // PNG: the fastest compression, noise does not compress anyway.
    writer.setQuality(condition.Jpeg ? 75 : 100);
    EXPECT_TRUE(writer.write(page)) << writer.errorString().toStdString();
    return writer.fileName().toStdString();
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
        const Condition* Scanned;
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
            for (const Condition& condition : Conditions)
                pages.push_back(
                    {ScannedPage(
                         symbol, dpi, condition, r % 2 == 0, seed++,
                         dir.filePath(
                             QString("%1-%2-%3").arg(record.Name).arg(dpi).arg(condition.Name))),
                     ToHex(built.Out), dpi, &condition});
    }

    std::vector<std::string> args{"scan"};
    for (const Page& page : pages)
        args.push_back(page.File);
    args.insert(args.end(), {"--format", "json"});
    const auto scan = RunCli(args);
    // 6: a 150 dpi page may give nothing; everything else must be read.
    ASSERT_TRUE(scan.ExitCode == 0 || scan.ExitCode == 6) << scan.ExitCode << scan.Err;
    std::map<std::string, std::vector<std::string>> read; // file -> records read (hex)
    for (const auto& symbol : QJsonDocument::fromJson(QByteArray::fromStdString(scan.Out)).array())
        read[symbol.toObject()["file"].toString().toStdString()].push_back(
            symbol.toObject()["record_hex"].toString().toStdString());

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
