// End to end through LibreOffice: documents from different writers are
// stamped by trelvanic-cli, laid out as PDF beside their unstamped selves
// (one LibreOffice conversion for all of them: it is slow to start), and
// the PDFs read back: the symbol on page 1 reads as the exact record, sits
// where it was placed, and the pages and their text are those of the
// unstamped document.
#include "cli_runner.h"
#include "stamp_test_support.h"

#include "field_values.h"
#include "gbk_codec.h"
#include "hex_text.h"
#include "office_conversion.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace trelvanic::test;

// Two sections. The first ends with a paragraph whose properties hold the GB/T 9704 page. The
// body's final section is landscape, 16838 × 11906 twips, with 1134-twip (20 mm) margins.
std::string SectionsDocx() {
    return SimpleDocx("<w:p><w:r><w:t>第一节正文。</w:t></w:r></w:p><w:p><w:pPr>" +
                      OfficialSection() +
                      "</w:pPr><w:r><w:t>第一节完。</w:t></w:r></w:p><w:p><w:r><w:t>第二节，"
                      "横向页面。</w:t></w:r></w:p>" +
                      Section(16838, 11906, 1134, 1134, 1134, 1134));
}

// One document to stamp: Name forms its file names, Make produces its bytes, and Position adds
// stamp options after the common fields.
struct Case {
    const char* Name;
    std::function<std::string()> Make;
    std::vector<std::string> Position; // trelvanic-cli stamp options
};

// A case's index i gives its barcode number "STAMP-i" both in Make and in FieldsOf. Reordering the
// cases therefore changes which record each PDF should hold.
const Case Cases[] = {
    {"own", OwnWriterDocx, {}},
    {"libreoffice", [] { return Fixture("libreoffice-text.docx"); }, {"--corner", "top-right"}},
    {"table", [] { return Fixture("libreoffice-table-first.docx"); }, {}},
    {"sections", SectionsDocx, {"--corner", "bottom-left"}},
    {"offsets",
     [] { return Fixture("libreoffice-text.docx"); },
     {"--corner", "bottom-right", "--x-mm", "15", "--y-mm", "12.5"}},
};

// Reads the options in pairs and ignores any other option or an odd trailing element. Anything not
// given keeps TStampPosition's default. The corner name is dereferenced unchecked, so it must be
// one that StampCornerNamed knows.
TStampPosition PositionOf(const std::vector<std::string>& options) {
    TStampPosition position;
    for (size_t i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == "--corner") position.Corner = *StampCornerNamed(options[i + 1]);
        if (options[i] == "--x-mm") position.XMillimetres = std::stod(options[i + 1]);
        if (options[i] == "--y-mm") position.YMillimetres = std::stod(options[i + 1]);
    }
    return position;
}

// As trelvanic-cli takes them: the window's start values, then the options.
TDocumentFields FieldsOf(size_t index) {
    // These values must match the arguments passed to the tool in Make. Otherwise the record built
    // here will not match the one in the stamped PDF.
    TDocumentFields fields = StartDocumentFields(std::time(nullptr));
    fields.BarcodeNumber = "STAMP-" + std::to_string(index);
    // The issuing unit goes through Utf8ToGbk, while the same text is passed to the tool as UTF-8
    // on the command line.
    fields.IssuingUnit = Utf8ToGbk("江南省人民政府办公厅", "");
    fields.DocumentDate = "20261212";
    fields.BarcodeDate = "20261212";
    return fields;
}

// Documents are made, stamped, converted and scanned once for the whole suite. If any step fails,
// Ready stays false and SetUp fails every test.
class StampEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Make(); }
    static void TearDownTestSuite() { Dir.reset(); }
    void SetUp() override { ASSERT_TRUE(Ready) << "the documents were not made or converted"; }

    // For example, File(4, true, "pdf") is "offsets-stamped.pdf" in the shared folder.
    static QString File(size_t index, bool stamped, const char* extension) {
        return Dir->filePath(
            QString("%1%2.%3").arg(Cases[index].Name, stamped ? "-stamped" : "", extension));
    }
    static void Make();
    // Each program gets up to 120 seconds. Only the text after the first ":\n" in its output is
    // returned.
    static QString Run(const QString& program, const QStringList& args) {
        QString output;
        EXPECT_TRUE(RunProgram(program, args, 120, output)) << output.toStdString();
        return output.mid(output.indexOf(":\n") + 2);
    }
    // Reads the "Pages:" line printed by pdfinfo. If that line is missing, the result is 0.
    static int Pages(const QString& pdf) {
        return QRegularExpression("\\nPages: *(\\d+)")
            .match(Run("pdfinfo", {pdf}))
            .captured(1)
            .toInt();
    }
    // Page 1 at 100 dpi, grey.
    static QImage Page(const QString& pdf) {
        // With -singlefile, pdftoppm writes exactly the stem plus ".pgm" for a grey page, which is
        // read back here.
        const QString stem = pdf + "-page";
        Run("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-gray", "-singlefile", pdf, stem});
        return QImage(stem + ".pgm").convertToFormat(QImage::Format_Grayscale8);
    }

    // These are shared by every test: the folder of documents and PDFs, the success flag, and the
    // scanned symbols grouped by file.
    static inline std::unique_ptr<QTemporaryDir> Dir;
    static inline bool Ready = false;
    static inline std::map<QString, std::vector<QJsonObject>> SymbolsOf;
};

void StampEndToEnd::Make() {
    Dir = std::make_unique<QTemporaryDir>();
    // Setting TRELVANIC_KEEP_SCANS keeps the folder after the run, so the documents and PDFs can
    // be inspected.
    if (qEnvironmentVariableIsSet("TRELVANIC_KEEP_SCANS")) {
        Dir->setAutoRemove(false);
        std::printf("documents kept in %s\n", Dir->path().toUtf8().constData());
    }
    QStringList documents;
    for (size_t i = 0; i < std::size(Cases); ++i) {
        std::ofstream(File(i, false, "docx").toStdString(), std::ios::binary) << Cases[i].Make();
        std::vector<std::string> args{"stamp",
                                      File(i, false, "docx").toStdString(),
                                      "--output",
                                      File(i, true, "docx").toStdString(),
                                      "--barcode-number",
                                      "STAMP-" + std::to_string(i),
                                      "--issuing-unit",
                                      "江南省人民政府办公厅",
                                      "--document-date",
                                      "20261212",
                                      "--barcode-date",
                                      "20261212"};
        // The position options come after the fields, matching the order in which PositionOf reads
        // them back.
        args.insert(args.end(), Cases[i].Position.begin(), Cases[i].Position.end());
        const auto stamped = RunCli(args);
        // A failed assertion returns from Make early, which leaves Ready false.
        ASSERT_EQ(stamped.ExitCode, 0) << Cases[i].Name << ": " << stamped.Err;
        documents << File(i, false, "docx") << File(i, true, "docx");
    }
    // The one conversion.
    QString output;
    // Each PDF is written beside its document with the same stem, which is how File(i, ..., "pdf")
    // finds it.
    ASSERT_TRUE(ConvertToPdf(Dir->path(), documents, output)) << output.toStdString();
    std::vector<std::string> scan{"scan"};
    for (size_t i = 0; i < std::size(Cases); ++i)
        scan.push_back(File(i, true, "pdf").toStdString());
    // One scan reads all the stamped PDFs together and returns JSON.
    scan.insert(scan.end(), {"--format", "json"});
    const auto read = RunCli(scan);
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    // Symbols are grouped by their "file" value. Lookups use File(i, true, "pdf"), so the scan
    // must report each path exactly as it was given.
    for (const QJsonValue symbol :
         QJsonDocument::fromJson(QByteArray::fromStdString(read.Out)).array())
        SymbolsOf[symbol.toObject()["file"].toString()].push_back(symbol.toObject());
    Ready = true;
}

TEST_F(StampEndToEnd, TheSymbolOnPageOneReadsAsTheRecord) {
    for (size_t i = 0; i < std::size(Cases); ++i) {
        SCOPED_TRACE(Cases[i].Name);
        const std::string record = BuildDocumentRecord(FieldsOf(i));
        bool found = false;
        // Every symbol that reads as the record must be on page 1, and at least one must exist.
        for (const QJsonObject& symbol : SymbolsOf[File(i, true, "pdf")]) {
            if (symbol["record_hex"].toString().toStdString() != ToHex(record)) continue;
            EXPECT_EQ(symbol["page"].toInt(), 1);
            found = true;
        }
        EXPECT_TRUE(found) << "no symbol read as " << ToHex(record);
    }
}

TEST_F(StampEndToEnd, PagesAndTextAreThoseOfTheUnstampedDocument) {
    for (size_t i = 0; i < std::size(Cases); ++i) {
        SCOPED_TRACE(Cases[i].Name);
        // Equal page counts and identical layout text show that the stamp added no text, line or
        // page break.
        EXPECT_EQ(Pages(File(i, true, "pdf")), Pages(File(i, false, "pdf")));
        const QString stamped = Run("pdftotext", {"-layout", File(i, true, "pdf"), "-"});
        EXPECT_FALSE(stamped.trimmed().isEmpty());
        EXPECT_EQ(stamped.toStdString(),
                  Run("pdftotext", {"-layout", File(i, false, "pdf"), "-"}).toStdString());
    }
}

TEST_F(StampEndToEnd, TheSymbolIsWhereItWasPlaced) {
    for (size_t i = 0; i < std::size(Cases); ++i) {
        SCOPED_TRACE(Cases[i].Name);
        // The expected position comes from StampDocx, run in-process on the unstamped document
        // with the same options the tool was given.
        const TDocumentPicture symbol = StampSymbol(BuildDocumentRecord(FieldsOf(i)));
        const TStampPlacement placement = StampDocx(ReadBytes(File(i, false, "docx").toStdString()),
                                                    symbol, PositionOf(Cases[i].Position))
                                              .Placement;
        // What the symbol added to the page: its dark modules, inside a
        // quiet zone of two modules.
        const QImage before = Page(File(i, false, "pdf")), after = Page(File(i, true, "pdf"));
        ASSERT_EQ(before.size(), after.size());
        int left = after.width(), top = after.height(), right = -1, bottom = -1;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                // Dark now, light before.
                if (qGray(after.pixel(x, y)) >= 128 || qGray(before.pixel(x, y)) < 128) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "nothing was added to page 1";
        // At 100 dpi a pixel is 0.254 mm. The quiet zone of two modules is 2 × 25.4 / 96 ≈ 0.529
        // mm, and it holds no dark pixels, so it is removed from each side.
        const double mmPerPixel = 25.4 / 100, emuPerMm = 36000, quiet = 2 * 25.4 / 96;
        const auto mm = [&](int64_t emu) { return static_cast<double>(emu) / emuPerMm; };
        // For example, placement.X = 360,000 EMU gives 10 + 0.529 = 10.529 mm, so the left edge is
        // expected near pixel 41.5.
        const double x = mm(placement.X) + quiet, y = mm(placement.Y) + quiet;
        const double w = mm(symbol.WidthEmu) - 2 * quiet, h = mm(symbol.HeightEmu) - 2 * quiet;
        // The tolerance of 0.6 mm is about 2.4 pixels.
        EXPECT_NEAR(left * mmPerPixel, x, 0.6);
        EXPECT_NEAR(top * mmPerPixel, y, 0.6);
        // The far edge of the last dark pixel is right + 1.
        EXPECT_NEAR((right + 1) * mmPerPixel, x + w, 0.6);
        EXPECT_NEAR((bottom + 1) * mmPerPixel, y + h, 0.6);
    }
}

} // namespace
