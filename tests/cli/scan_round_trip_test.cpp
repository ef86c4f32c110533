// The whole way a document barcode travels, with real parts: trelvanic-cli
// writes the Word documents, LibreOffice lays them out as PDF (one
// conversion for all of them, shared by every test here: it is slow to
// start), and poppler renders the pages. The PDFs read back with
// trelvanic-cli scan into the fields that were typed in; the symbol on the
// page is rectangles at its exact size; and the pages, scanned at 150 to 600
// dpi, blurred, noisy and askew, still read to the exact record.
#include "ascii_text.h"
#include "cli_runner.h"
#include "document_record.h"
#include "docx_reader.h"
#include "gbk_codec.h"
#include "hex_text.h"
#include "record_parser.h"
#include "office_conversion.h"
#include "scan_simulation.h"
#include "scanned_records.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using trelvanic::test::ConvertToPdf;
using trelvanic::test::RunProgram;

using trelvanic::test::RunCli;

constexpr size_t FieldCount = DocumentFieldInfos.size();

// UTF-8 values by DocumentFieldInfos, as typed: lines joined by LF.
using Values = std::array<std::string, FieldCount>;

size_t FieldIndex(std::string_view name) {
    for (size_t i = 0; i < FieldCount; ++i)
        if (DocumentFieldInfos[i].Name == name) return i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// "DocumentTitle" -> "--document-title".
std::string OptionOf(std::string_view name) {
    std::string option = "-";
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') option += '-';
        option += AsciiLower(c);
    }
    return option;
}

std::vector<std::string> DocumentArgs(const Values& values, const std::string& docx) {
    std::vector<std::string> args{"document"};
    for (size_t i = 0; i < FieldCount; ++i) {
        args.push_back(OptionOf(DocumentFieldInfos[i].Name));
        args.push_back(values[i]);
    }
    args.insert(args.end(), {"--output", docx});
    return args;
}

// What the record holds and the scan gives back: multi-line values with CR LF.
std::string AsRecorded(const std::string& utf8, bool multiLine) {
    if (!multiLine) return utf8;
    std::string text;
    for (const char c : utf8)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

std::string RecordOf(const Values& values) {
    TDocumentFields fields;
    for (size_t i = 0; i < FieldCount; ++i)
        fields.*DocumentFieldInfos[i].Member = Utf8ToGbk(
            AsRecorded(values[i], DocumentFieldInfos[i].MultiLine), DocumentFieldInfos[i].Label);
    return BuildDocumentRecord(fields);
}

// Field values as an office types them: mostly Chinese, with the numbers,
// Latin letters and full-width brackets of document numbers.
class FieldMaker {
public:
    explicit FieldMaker(unsigned seed) : Random(seed) {}

    std::string Chinese(int least, int most) {
        static const std::u32string pool =
            U"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工"
            U"也能下过子说"
            U"产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都"
            U"两体制机当使点"
            U"从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数"
            U"正心反你明看原"
            U"又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程"
            U"展五果料象员革"
            U"位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论"
            U"运农指几九区强"
            U"放决西被干做必战先回则任取据处府档案局省市县厅办通知函批复纪要";
        std::string text;
        for (int n = Between(least, most); n > 0; --n)
            text += Utf8(pool[Pick(pool.size())]);
        return text;
    }
    std::string Latin(int least, int most) {
        static const std::string pool = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789-/";
        std::string text;
        for (int n = Between(least, most); n > 0; --n)
            text += pool[Pick(pool.size())];
        return text;
    }
    // Chinese with the odd bracket, number, comma, blank or Latin word.
    std::string Mixed(int least, int most) {
        static const char* const extras[] = {"〔", "〕", "（", "）", "《", "》",
                                             "、", "，", "：", " ",  "-"};
        std::string text = Chinese(1, 3);
        for (int n = Between(least, most); n > 0; --n) {
            switch (Between(0, 5)) {
            case 0:
                text += extras[Pick(std::size(extras))];
                break;
            case 1:
                text += std::to_string(Between(1, 2026));
                break;
            case 2:
                text += Latin(1, 4);
                break;
            default:
                text += Chinese(1, 6);
            }
        }
        return text;
    }
    std::string Lines(int least, int most) {
        std::string text;
        for (int n = Between(least, most); n > 0; --n)
            text += (text.empty() ? "" : "\n") + Mixed(1, 5);
        return text;
    }
    std::string Date() {
        char date[9];
        std::snprintf(date, sizeof date, "%04d%02d%02d", Between(1990, 2030), Between(1, 12),
                      Between(1, 28));
        return date;
    }
    // Now and then a field an office leaves empty.
    std::string MaybeEmpty(std::string value) { return Between(0, 9) == 0 ? std::string() : value; }
    int Between(int least, int most) {
        return std::uniform_int_distribution<int>(least, most)(Random);
    }

private:
    size_t Pick(size_t size) { return static_cast<size_t>(Between(0, static_cast<int>(size) - 1)); }
    static std::string Utf8(char32_t c) {
        std::string text;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        return text;
    }
    std::mt19937 Random;
};

// Document `index` of a run: secrecy levels and urgencies in turn from the
// window's lists, so that every level is met with and without a period.
Values RandomValues(FieldMaker& maker, size_t index) {
    Values v;
    v[FieldIndex("BarcodeNumber")] = maker.Latin(4, 16);
    v[FieldIndex("IssuingUnit")] = maker.Chinese(4, 12);
    v[FieldIndex("DocumentType")] = maker.MaybeEmpty(maker.Chinese(1, 4));
    v[FieldIndex("DocumentNumber")] =
        maker.MaybeEmpty(maker.Chinese(2, 4) + "〔" + std::to_string(maker.Between(1990, 2030)) +
                         "〕" + std::to_string(maker.Between(1, 300)) + "号");
    v[FieldIndex("MainRecipient")] = maker.MaybeEmpty(maker.Mixed(1, 4));
    v[FieldIndex("DocumentTitle")] = maker.Lines(1, 3);
    v[FieldIndex("SecrecyLevel")] = SecrecyLevels[index % SecrecyLevels.size()];
    v[FieldIndex("SecrecyPeriod")] =
        index / SecrecyLevels.size() % 2 == 0 ? "" : std::to_string(maker.Between(1, 30)) + "年";
    v[FieldIndex("Urgency")] = UrgencyLevels[index % UrgencyLevels.size()];
    v[FieldIndex("DocumentDate")] = maker.Date();
    v[FieldIndex("ReleaseLevel")] = maker.MaybeEmpty(maker.Chinese(2, 5));
    v[FieldIndex("BarcodeMaker")] = maker.Chinese(4, 12);
    v[FieldIndex("BarcodeDate")] = maker.Date();
    v[FieldIndex("CustomField")] = maker.MaybeEmpty(maker.Lines(1, 3));
    return v;
}

// The most text the custom field takes before the record no longer fits one
// symbol: grown (by halving the step) until `document` refuses it with 3.
Values LargestFitting(Values values, FieldMaker& maker, const std::string& docx) {
    const size_t custom = FieldIndex("CustomField");
    std::vector<std::string> characters; // long enough never to fit
    for (int line = 0; line < 40; ++line) {
        if (line > 0) characters.push_back("\n");
        const std::string text = maker.Chinese(20, 20);
        for (size_t at = 0; at < text.size(); at += 3)
            characters.push_back(text.substr(at, 3));
    }
    const auto exitWith = [&](size_t count) {
        values[custom].clear();
        for (size_t i = 0; i < count; ++i)
            values[custom] += characters[i];
        const auto result = RunCli(DocumentArgs(values, docx));
        EXPECT_TRUE(result.ExitCode == 0 || result.ExitCode == 3) << result.ExitCode << result.Err;
        if (result.ExitCode == 3) {
            EXPECT_NE(result.Err.find("The text is too big"), std::string::npos) << result.Err;
        }
        return result.ExitCode;
    };
    size_t fits = 0, tooBig = characters.size();
    EXPECT_EQ(exitWith(tooBig), 3);
    while (tooBig - fits > 1) {
        const size_t middle = (fits + tooBig) / 2;
        (exitWith(middle) == 0 ? fits : tooBig) = middle;
    }
    EXPECT_EQ(exitWith(fits + 1), 3);
    EXPECT_EQ(exitWith(fits), 0);
    return values;
}

// ---- The symbol on a rendered page, measured against its bits.

struct SymbolBits {
    int Width = 0;                       // modules a row
    std::vector<std::vector<bool>> Rows; // true: a bar
};

// The window's symbol for `record`, as trelvanic-cli encode lays it out.
SymbolBits SymbolOf(const std::string& record) {
    const auto info = RunCli(
        {"encode", "-", "--shape", "columns", "--columns", "7", "--level", "3", "--format", "info"},
        record);
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    SymbolBits symbol;
    std::vector<std::string> hexRows;
    std::istringstream lines(info.Out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("row_width ")) symbol.Width = std::stoi(line.substr(10));
        if (line.starts_with("row ")) hexRows.push_back(line.substr(4));
    }
    for (const std::string& hex : hexRows) {
        std::vector<bool>& row = symbol.Rows.emplace_back();
        for (int k = 0; k < symbol.Width; ++k) {
            const auto digit = static_cast<size_t>(k / 4);
            const int nibble =
                digit < hex.size() ? std::stoi(hex.substr(digit, 1), nullptr, 16) : 0;
            row.push_back((nibble >> (3 - k % 4) & 1) != 0);
        }
    }
    EXPECT_GT(symbol.Width, 0) << info.Out;
    EXPECT_FALSE(symbol.Rows.empty()) << info.Out;
    return symbol;
}

// Measured at 1200 dpi: a module (1/96 inch) is 12.5 pixels, a row 25.
constexpr int MeasuringDpi = 1200;
constexpr double ModulePx = MeasuringDpi / 96.0;
constexpr double RowPx = 2 * ModulePx;

std::string Px(double at) {
    return QString::number(at, 'f', 2).toStdString();
}

struct Edge {
    double At;   // pixels, sub-pixel
    bool ToDark; // white to black in the direction of travel
};

// The colour changes along row (`across`) or column `line` of a grey page,
// over pixels from..to. A pixel is black when darker than mid-grey; the edge
// is placed inside its pixel by the grey levels of the two pixels that share
// it (anti-aliasing greys a pixel by how much of it is covered), so that the
// measurement adds no whole pixel of error of its own.
std::vector<Edge> EdgesAlong(const QImage& page, bool across, int line, int from, int to) {
    std::vector<Edge> edges;
    if (line < 0 || line >= (across ? page.height() : page.width())) return edges;
    from = std::max(from, 1);
    to = std::min(to, across ? page.width() : page.height());
    const auto grey = [&](int i) {
        return across ? page.constScanLine(line)[i] : page.constScanLine(i)[line];
    };
    for (int i = from; i < to; ++i) {
        const bool dark = grey(i) < 128;
        if ((grey(i - 1) < 128) == dark) continue;
        const auto cover = [&](int j) { // of the colour the edge leads into
            const double darkness = (255 - grey(j)) / 255.0;
            return dark ? darkness : 1 - darkness;
        };
        edges.push_back({i + 1 - cover(i - 1) - cover(i), dark});
    }
    return edges;
}

// The first pixel of the first symbol row's start pattern: a bar 8 modules
// wide, then bars and spaces of 1, 1, 1, 1, 1, 1 and a space of 3. No stroke
// of the page's text makes that run of widths.
std::optional<QPoint> FindStartPattern(const QImage& page) {
    constexpr double widths[] = {8, 1, 1, 1, 1, 1, 1, 3};
    std::vector<std::pair<int, int>> runs; // first pixel, length; black and white in turn
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        runs.clear();
        for (int x = 0; x < page.width();) {
            const int first = x;
            const bool dark = line[x] < 128;
            while (x < page.width() && (line[x] < 128) == dark)
                ++x;
            runs.emplace_back(first, x - first);
        }
        for (size_t i = line[0] < 128 ? 0 : 1; i + std::size(widths) <= runs.size(); i += 2) {
            bool match = true;
            for (size_t j = 0; j < std::size(widths) && match; ++j)
                match = std::abs(runs[i + j].second - widths[j] * ModulePx) <= 3;
            if (match) return QPoint(runs[i].first, y);
        }
    }
    return std::nullopt;
}

// Where the bars of a page rendered at 1200 dpi differ from the geometry:
// the origin is the top-left corner of the first row's start bar; every edge
// between modules k-1 and k lies within a pixel of origin + k modules across,
// every row's top and bottom within a pixel of origin + 2 modules a row down,
// and two modules around the bars are white.
std::vector<std::string> MeasureSymbol(const QImage& page, QPoint start, const SymbolBits& symbol) {
    const int width = symbol.Width, rows = static_cast<int>(symbol.Rows.size());
    const int insideStartBar = start.x() + static_cast<int>(4 * ModulePx);
    const auto top = EdgesAlong(page, false, insideStartBar, start.y() - 12, start.y() + 12);
    if (top.size() != 1 || !top[0].ToDark)
        return {"no single top edge of the start bar near y=" + std::to_string(start.y())};
    const double originY = top[0].At;
    const auto left = EdgesAlong(page, true, static_cast<int>(originY + RowPx / 2), start.x() - 12,
                                 start.x() + 12);
    if (left.size() != 1 || !left[0].ToDark)
        return {"no single left edge of the start bar near x=" + std::to_string(start.x())};
    const double originX = left[0].At;

    std::vector<std::string> problems;
    const std::string origin = "origin (" + Px(originX) + ", " + Px(originY) + ")";
    const auto off = [](double found, double expected) {
        return "expected at " + Px(expected) + ", found at " + Px(found) + " (" +
               Px(found - expected) + " px off)";
    };

    // Across: the scanline through the middle of each row.
    for (int r = 0; r < rows; ++r) {
        const std::string row = "row " + std::to_string(r) + ": ";
        const auto& bits = symbol.Rows[static_cast<size_t>(r)];
        std::vector<std::pair<int, bool>> expected; // module boundary, whether a bar begins
        for (int k = 0; k <= width; ++k) {
            const bool before = k > 0 && bits[static_cast<size_t>(k - 1)];
            const bool after = k < width && bits[static_cast<size_t>(k)];
            if (before != after) expected.emplace_back(k, after);
        }
        const auto found =
            EdgesAlong(page, true, static_cast<int>(originY + (r + 0.5) * RowPx),
                       static_cast<int>(std::floor(originX - 2 * ModulePx)),
                       static_cast<int>(std::ceil(originX + (width + 2) * ModulePx)) + 1);
        for (size_t i = 0; i < std::max(found.size(), expected.size()); ++i) {
            if (i == expected.size()) {
                problems.push_back(row + "an edge at x=" + Px(found[i].At) +
                                   " beyond the last one expected");
                break;
            }
            const auto [k, bar] = expected[i];
            const std::string edge = "module edge " + std::to_string(k) +
                                     (bar ? " (bar begins)" : " (bar ends)") + " x ";
            const double at = originX + k * ModulePx;
            if (i == found.size()) {
                problems.push_back(row + edge + "expected at " + Px(at) + ", none found");
                break;
            }
            if (found[i].ToDark != bar) {
                problems.push_back(row + edge + "expected at " + Px(at) + ", found a" +
                                   (bar ? " bar's end" : " bar's start") + " at " +
                                   Px(found[i].At));
                break;
            }
            if (std::abs(found[i].At - at) > 1)
                problems.push_back(row + edge + off(found[i].At, at));
        }
        if (r == 0 && !found.empty() && std::abs(found.back().At - originX - width * ModulePx) > 1)
            problems.push_back("symbol width (" + std::to_string(width) + " modules) " +
                               off(found.back().At - originX, width * ModulePx));
    }

    // Down: each edge between a module and the one above or below it.
    for (int r = 0; r <= rows; ++r) {
        const std::string between =
            r == 0      ? "top of row 0"
            : r == rows ? "bottom of row " + std::to_string(r - 1)
                        : "between rows " + std::to_string(r - 1) + " and " + std::to_string(r);
        const double at = originY + r * RowPx;
        for (int k = 0; k < width; ++k) {
            const bool above =
                r > 0 && symbol.Rows[static_cast<size_t>(r - 1)][static_cast<size_t>(k)];
            const bool below =
                r < rows && symbol.Rows[static_cast<size_t>(r)][static_cast<size_t>(k)];
            if (above == below) continue;
            const std::string edge = between + ", module " + std::to_string(k) + ": y ";
            const auto found = EdgesAlong(
                page, false, static_cast<int>(originX + (k + 0.5) * ModulePx),
                static_cast<int>(std::floor(at - 12)), static_cast<int>(std::ceil(at + 12)) + 1);
            if (found.size() != 1 || found[0].ToDark != below)
                problems.push_back(edge + "expected one edge at " + Px(at) + ", found " +
                                   std::to_string(found.size()) + " within 12 px");
            else if (std::abs(found[0].At - at) > 1)
                problems.push_back(edge + off(found[0].At, at));
        }
    }
    const auto startBar = EdgesAlong(page, false, insideStartBar, static_cast<int>(originY) - 12,
                                     static_cast<int>(originY + rows * RowPx) + 13);
    if (startBar.size() != 2)
        problems.push_back("start bar: expected 2 edges down its middle, found " +
                           std::to_string(startBar.size()));
    else if (std::abs(startBar[1].At - startBar[0].At - rows * RowPx) > 1)
        problems.push_back("symbol height (" + std::to_string(rows) + " rows) " +
                           off(startBar[1].At - startBar[0].At, rows * RowPx));

    // The quiet zone: nothing but white within 2 modules of the bars.
    const QRectF bars(originX, originY, width * ModulePx, rows * RowPx);
    const QRectF barsAndEdges = bars.adjusted(-1.5, -1.5, 1.5, 1.5);
    const QRect zone = bars.adjusted(-2 * ModulePx, -2 * ModulePx, 2 * ModulePx, 2 * ModulePx)
                           .toAlignedRect()
                           .intersected(page.rect());
    const auto firstNotWhite = [&]() -> std::optional<QPoint> {
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            for (int x = zone.left(); x <= zone.right(); ++x)
                if (page.constScanLine(y)[x] < 250 && !barsAndEdges.contains(x + 0.5, y + 0.5))
                    return QPoint(x, y);
        return std::nullopt;
    };
    if (const std::optional<QPoint> stain = firstNotWhite())
        problems.push_back("quiet zone: grey " +
                           std::to_string(page.constScanLine(stain->y())[stain->x()]) + " at (" +
                           std::to_string(stain->x()) + ", " + std::to_string(stain->y()) + ")");

    for (std::string& problem : problems)
        problem += " [" + origin + "]";
    return problems;
}

// pdftoppm's grey output, binary PGM ("P5", width and height, 255, then the
// pixels): Qt's reader refuses a page at 1200 dpi as too big to read.
QImage ReadPgm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray magic = file.readLine().trimmed();
    const QList<QByteArray> size = file.readLine().simplified().split(' ');
    const QByteArray maximum = file.readLine().trimmed();
    if (magic != "P5" || size.size() != 2 || maximum != "255") return {};
    QImage image(size[0].toInt(), size[1].toInt(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        if (file.read(reinterpret_cast<char*>(image.scanLine(y)), image.width()) != image.width())
            return {};
    return image;
}

// ---- The documents, made and converted once for every test.

class ScanRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MakeDocuments(); }
    static void TearDownTestSuite() { Dir.reset(); }
    void SetUp() override {
        ASSERT_EQ(Pdfs.size(), Documents.size()) << "the documents were not made or converted";
    }

    static void MakeDocuments();
    // Page `page` of document `document` rendered by poppler at `dpi`, in grey.
    static QImage Rendered(size_t document, int page, int dpi) {
        const QString path = Dir->filePath(QString("render-%1").arg(dpi));
        QString output;
        EXPECT_TRUE(
            RunProgram("pdftoppm",
                       {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                        QString::number(page), "-gray", "-singlefile", Pdfs[document], path},
                       120, output))
            << output.toStdString();
        QImage image = ReadPgm(path + ".pgm");
        QFile::remove(path + ".pgm");
        EXPECT_FALSE(image.isNull()) << "page " << page << " of " << Pdfs[document].toStdString();
        return image;
    }

    // `area` (pixels at 1200 dpi) of page `page` of document `document`
    // rendered by cairo, in grey.
    static QImage RenderedByCairo(size_t document, int page, QRect area) {
        const QString path = Dir->filePath("area");
        QString output;
        EXPECT_TRUE(RunProgram("pdftocairo",
                               {"-png", "-gray", "-r", QString::number(MeasuringDpi), "-f",
                                QString::number(page), "-l", QString::number(page), "-x",
                                QString::number(area.x()), "-y", QString::number(area.y()), "-W",
                                QString::number(area.width()), "-H", QString::number(area.height()),
                                "-singlefile", Pdfs[document], path},
                               60, output))
            << output.toStdString();
        const QImage image(path + ".png");
        QFile::remove(path + ".png");
        return image.convertToFormat(QImage::Format_Grayscale8);
    }

    static inline std::unique_ptr<QTemporaryDir> Dir;
    static inline std::vector<Values> Documents;
    static inline size_t Notice = 0, Caret = 0, Largest = 0;
    static inline std::vector<QString> Docx, Pdfs;
    static inline std::vector<int> PageCounts; // of the PDFs
    // One trelvanic-cli scan of all the PDFs, and its symbols by file.
    static inline trelvanic::test::CliResult Scan;
    static inline std::map<std::string, std::vector<QJsonObject>> SymbolsOf;
};

void ScanRoundTrip::MakeDocuments() {
    constexpr unsigned seed = 20260105;
    SCOPED_TRACE("seed " + std::to_string(seed));
    FieldMaker maker(seed);
    Dir = std::make_unique<QTemporaryDir>();
    // To look at the documents of a failure.
    if (qEnvironmentVariableIsSet("TRELVANIC_KEEP_SCANS")) {
        Dir->setAutoRemove(false);
        std::printf("documents kept in %s\n", Dir->path().toUtf8().constData());
    }
    const auto docxOf = [](size_t i) {
        return Dir->filePath(QString("doc%1.docx").arg(i, 2, 10, QChar('0')));
    };

    for (size_t i = 0; i < 14; ++i)
        Documents.push_back(RandomValues(maker, i));
    // An ordinary notice: on its page zxing 1.4 also reported a phantom
    // symbol ("AAAA") in the text above the real one.
    Notice = Documents.size();
    Documents.push_back(Values{"2026-001", "江南省人民政府办公厅", "通知", "江南政办发〔2026〕11号",
                               "各市人民政府", "关于做好年度档案\n归档工作的通知", "秘密", "10年",
                               "特急", "20261212", "", "", "20261212", ""});
    // A caret inside a value: the positions no longer tell the fields apart.
    Caret = Documents.size();
    Documents.push_back(RandomValues(maker, Caret));
    Documents.back()[FieldIndex("DocumentNumber")] = "档^发〔2026〕3号";
    Largest = Documents.size();
    Documents.push_back(
        LargestFitting(RandomValues(maker, Largest), maker, docxOf(Largest).toStdString()));
    const std::string largestRecord = RecordOf(Documents[Largest]);
    std::printf("largest record that fits one symbol: %zu bytes\n", largestRecord.size());
    RecordProperty("largest_record_bytes", static_cast<int>(largestRecord.size()));

    QStringList docxFiles;
    for (size_t i = 0; i < Documents.size(); ++i) {
        const auto result = RunCli(DocumentArgs(Documents[i], docxOf(i).toStdString()));
        ASSERT_EQ(result.ExitCode, 0) << "document " << i << ": " << result.Err;
        docxFiles << docxOf(i);
    }

    // The one conversion.
    QString output;
    ASSERT_TRUE(ConvertToPdf(Dir->path(), docxFiles, output)) << output.toStdString();

    std::vector<std::string> scanArgs{"scan"};
    for (QString file : docxFiles)
        scanArgs.push_back(file.replace(".docx", ".pdf").toStdString());
    scanArgs.insert(scanArgs.end(), {"--format", "json"});
    Scan = RunCli(scanArgs);
    for (const QJsonValue symbol :
         QJsonDocument::fromJson(QByteArray::fromStdString(Scan.Out)).array())
        SymbolsOf[symbol.toObject()["file"].toString().toStdString()].push_back(symbol.toObject());
    Docx.assign(docxFiles.begin(), docxFiles.end());
    for (size_t i = 1; i + 2 < scanArgs.size(); ++i) {
        Pdfs.push_back(QString::fromStdString(scanArgs[i]));
        ASSERT_TRUE(RunProgram("pdfinfo", {Pdfs.back()}, 60, output)) << output.toStdString();
        const auto pages = QRegularExpression("\\nPages: *(\\d+)").match(output);
        ASSERT_TRUE(pages.hasMatch()) << output.toStdString();
        PageCounts.push_back(pages.captured(1).toInt());
    }
}

// ---- The tests.

TEST_F(ScanRoundTrip, WordDocumentsThroughLibreOfficeReadBackToTheFieldsGiven) {
    EXPECT_EQ(Scan.ExitCode, 0) << Scan.Err;
    for (size_t i = 0; i < Documents.size(); ++i) {
        SCOPED_TRACE("document " + std::to_string(i));
        const std::vector<QJsonObject>& symbols = SymbolsOf[Pdfs[i].toStdString()];
        EXPECT_EQ(symbols.size(), 1u);
        if (symbols.size() != 1) continue;
        const QJsonObject& symbol = symbols[0];
        const std::string record = RecordOf(Documents[i]);
        EXPECT_EQ(symbol["record_hex"].toString().toStdString(), ToHex(record));
        const QJsonObject fields = symbol["fields"].toObject();
        // What the reader can be sure of: every field, or for the caret
        // record those that every reading of the positions agrees on.
        const TParsedRecord parsed = ParseDocumentRecord(record);
        EXPECT_EQ(symbol["ambiguous"].toBool(), i == Caret);
        EXPECT_EQ(parsed.Ambiguous, i == Caret);
        std::vector<std::string> problems;
        for (const QJsonValue problem : symbol["problems"].toArray())
            problems.push_back(problem.toString().toStdString());
        EXPECT_EQ(problems, parsed.Problems);
        for (size_t f = 0; f < FieldCount; ++f) {
            const TDocumentFieldInfo& info = DocumentFieldInfos[f];
            SCOPED_TRACE(std::string(info.Name));
            const QJsonValue value = fields[QString::fromUtf8(
                info.Name.data(), static_cast<qsizetype>(info.Name.size()))];
            if (i == Caret && !parsed.Read[f]) {
                EXPECT_TRUE(value.isNull());
                continue;
            }
            EXPECT_TRUE(value.isString());
            EXPECT_EQ(value.toString().toStdString(), AsRecorded(Documents[i][f], info.MultiLine));
        }
    }

    // The caret is named, and its field is among those not given.
    const auto& caretSymbols = SymbolsOf[Pdfs[Caret].toStdString()];
    ASSERT_FALSE(caretSymbols.empty());
    const QJsonObject caretSymbol = caretSymbols[0];
    const QJsonArray caretProblems = caretSymbol["problems"].toArray();
    ASSERT_EQ(caretProblems.size(), 1);
    EXPECT_TRUE(caretProblems[0].toString().contains("caret"))
        << caretProblems[0].toString().toStdString();
    EXPECT_TRUE(caretSymbol["fields"].toObject()["DocumentNumber"].isNull());
    EXPECT_FALSE(caretSymbol["fields"].toObject()["DocumentDate"].isNull());
}

// What prints is what the geometry says, on any printer: the symbol reaches
// the PDF as rectangles, not as a picture resampled on the way, and every
// module edge lies where 1/96 inch a module and 2 modules a row put it.
TEST_F(ScanRoundTrip, TheSymbolIsVectorAtItsExactSize) {
    for (size_t i = 0; i < Documents.size(); ++i) {
        SCOPED_TRACE(Pdfs[i].toStdString());
        QString output;
        ASSERT_TRUE(RunProgram("pdfimages", {"-list", Pdfs[i]}, 60, output))
            << output.toStdString();
        // The document holds no other picture. Below its heading, pdfimages
        // lists a line a picture, page number first.
        const QStringList pictures =
            output.split('\n').filter(QRegularExpression("^\\s*\\d+\\s+\\d+\\s"));
        EXPECT_TRUE(pictures.isEmpty()) << output.toStdString();
    }

    // Symbols of several heights; the largest one is on the second page.
    for (const size_t i : {size_t{0}, size_t{6}, Notice, Largest}) {
        SCOPED_TRACE("document " + std::to_string(i));
        const SymbolBits symbol = SymbolOf(RecordOf(Documents[i]));
        const auto rows = static_cast<int>(symbol.Rows.size());

        // The picture's frame holds 2 modules of white on every side; its
        // size to the nearest hundredth of a millimetre, a metafile's unit.
        const auto content = trelvanic::test::ReadDocx(Docx[i]);
        ASSERT_EQ(content.Extents.size(), 1u) << content.DocumentXml.toStdString();
        constexpr qint64 emuPerModule = 914400 / 96, halfHundredthMm = 180;
        const auto [frameWidth, frameHeight] = content.Extents.begin()->second;
        const auto expectFrame = [&](const char* side, qint64 emu, int modules) {
            EXPECT_LE(std::abs(emu - modules * emuPerModule), halfHundredthMm)
                << "frame " << side << ": " << emu
                << " EMU = " << static_cast<double>(emu) / emuPerModule << " modules, " << modules
                << " expected";
        };
        expectFrame("width", frameWidth, symbol.Width + 4);
        expectFrame("height", frameHeight, 2 * rows + 4);
        std::vector<std::string> media;
        for (const auto& [name, bytes] : trelvanic::test::ReadDocxParts(Docx[i]))
            if (name.starts_with("word/media/"))
                media.push_back(name + (bytes.mid(40, 4) == " EMF" ? " (metafile)" : ""));
        EXPECT_EQ(media, std::vector<std::string>{"word/media/image1.emf (metafile)"});

        // The symbol comes after the fields, on the last page or the one before.
        std::optional<QPoint> start;
        QImage page;
        int pageNumber = PageCounts[i] + 1;
        while (!start && --pageNumber > 0) {
            page = Rendered(i, pageNumber, MeasuringDpi);
            ASSERT_FALSE(page.isNull());
            start = FindStartPattern(page);
        }
        ASSERT_TRUE(start) << "no start pattern (bar 8 modules wide, then 1 1 1 1 1 1 3) on any "
                              "page at "
                           << MeasuringDpi << " dpi";
        // Measured where cairo renders it: poppler's own anti-aliasing places
        // an edge only to a quarter pixel and greys it by a gamma curve,
        // cairo greys a pixel by exactly how much of it is covered.
        const auto margin = static_cast<int>(4 * ModulePx);
        const QRect area(start->x() - margin, start->y() - margin,
                         static_cast<int>(symbol.Width * ModulePx) + 2 * margin,
                         static_cast<int>(rows * RowPx) + 2 * margin);
        const QImage symbolArea = RenderedByCairo(i, pageNumber, area);
        ASSERT_FALSE(symbolArea.isNull());
        start = FindStartPattern(symbolArea);
        ASSERT_TRUE(start) << "no start pattern where cairo renders the symbol";
        const std::vector<std::string> problems = MeasureSymbol(symbolArea, *start, symbol);
        std::string report;
        for (size_t p = 0; p < problems.size() && p < 30; ++p)
            report += "\n  " + problems[p];
        EXPECT_TRUE(problems.empty())
            << problems.size() << " problems on page " << pageNumber << " at " << MeasuringDpi
            << " dpi (" << symbol.Width << " modules x " << rows << " rows; pixels counted from ("
            << area.x() << ", " << area.y() << ") of the page), the first:" << report;
    }
}

// A page turned about its centre, as a sheet lies askew on the glass.
QImage Turned(const QImage& page, double degrees) {
    QImage turned(page.size(), QImage::Format_Grayscale8);
    turned.fill(Qt::white);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(page.width() / 2.0, page.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    painter.drawImage(QPoint(0, 0), page);
    return turned;
}

// The documents printed and scanned: poppler renders each page at the
// scanner's dpi (its anti-aliasing greys the pixels a bar's edge crosses, as
// a sensor does), then the page is blurred, noisy, askew or JPEG-compressed. Every symbol must read
// to its exact record at 200 dpi and above; at 150 dpi a document may give nothing, but never a
// wrong record.
TEST_F(ScanRoundTrip, PrintedAndScannedReadAt200DpiAndAbove) {
    using trelvanic::test::ScanCondition;
    const auto started = std::chrono::steady_clock::now();
    // Every document clean at 150, 200 and 300 dpi; a few under every
    // condition, and at 600 dpi (35 megapixels a page) clean and under all
    // conditions at once.
    const std::vector<size_t> conditioned{0, 7, Notice, Largest};
    const ScanCondition& clean = trelvanic::test::ScanConditionNamed("clean");
    const ScanCondition& all = trelvanic::test::ScanConditionNamed("all");
    struct Scanned {
        size_t Document;
        int Dpi;
        const ScanCondition* Condition;
        std::vector<std::string> Pages; // files
    };
    std::vector<Scanned> scans;
    unsigned seed = 1;
    for (size_t i = 0; i < Documents.size(); ++i) {
        const bool underConditions = std::ranges::find(conditioned, i) != conditioned.end();
        for (const int dpi : {150, 200, 300, 600}) {
            if (dpi == 600 && !underConditions) continue;
            const size_t first = scans.size();
            scans.push_back({i, dpi, &clean, {}});
            if (dpi == 600) scans.push_back({i, dpi, &all, {}});
            if (dpi < 600 && underConditions)
                for (const ScanCondition& condition : trelvanic::test::ScanConditions)
                    if (&condition != &clean) scans.push_back({i, dpi, &condition, {}});
            for (int pageNumber = 1; pageNumber <= PageCounts[i]; ++pageNumber) {
                const QImage page = Rendered(i, pageNumber, dpi);
                ASSERT_FALSE(page.isNull());
                for (size_t s = first; s < scans.size(); ++s) {
                    const ScanCondition& condition = *scans[s].Condition;
                    const double turn = i % 2 == 0 ? condition.Turn : -condition.Turn;
                    scans[s].Pages.push_back(trelvanic::test::WriteScan(
                        turn != 0 ? Turned(page, turn) : page, dpi, condition, seed++,
                        Dir->filePath(QString("doc%1-%2-%3-%4")
                                          .arg(i, 2, 10, QChar('0'))
                                          .arg(dpi)
                                          .arg(condition.Name)
                                          .arg(pageNumber))));
                }
            }
        }
    }

    std::vector<std::string> files;
    for (const Scanned& scanned : scans)
        files.insert(files.end(), scanned.Pages.begin(), scanned.Pages.end());
    std::map<std::string, std::vector<std::string>> read = trelvanic::test::ScannedRecords(files);

    // "150 dpi" or "300 dpi, turned3" -> (documents read, documents)
    std::map<std::string, std::pair<int, int>> rate;
    std::string missed;
    for (const Scanned& scanned : scans) {
        const std::string name = QFileInfo(QString::fromStdString(scanned.Pages[0]))
                                     .completeBaseName()
                                     .chopped(2)
                                     .toStdString();
        SCOPED_TRACE(name);
        const std::string record = ToHex(RecordOf(Documents[scanned.Document]));
        std::vector<std::string> symbols;
        for (const std::string& page : scanned.Pages)
            symbols.insert(symbols.end(), read[page].begin(), read[page].end());
        // A symbol read wrong would register a wrong document: never allowed.
        for (const std::string& hex : symbols)
            EXPECT_EQ(hex, record);
        EXPECT_LE(symbols.size(), 1u);
        const bool ok = symbols.size() == 1 && symbols[0] == record;
        if (scanned.Dpi != 150 && scanned.Condition->Required) {
            EXPECT_TRUE(ok) << "not read at " << scanned.Dpi << " dpi";
        }
        auto& counts =
            rate[std::to_string(scanned.Dpi) + " dpi" +
                 (scanned.Condition->Required ? "" : std::string(", ") + scanned.Condition->Name)];
        ++counts.second;
        if (ok) {
            ++counts.first;
        } else {
            missed += " " + name;
        }
    }
    for (const auto& [which, counts] : rate) {
        const std::string line =
            std::to_string(counts.first) + " of " + std::to_string(counts.second) + " read";
        std::printf("%s: %s\n", which.c_str(), line.c_str());
        RecordProperty(which, line);
    }
    if (!missed.empty()) std::printf("not read:%s\n", missed.c_str());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    std::printf("%zu scans made and read in %lld s\n", scans.size(),
                static_cast<long long>(seconds));
}

} // namespace
