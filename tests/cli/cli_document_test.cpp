// trelvanic-cli document as a user meets it: exit codes, messages, and no
// file left behind when it fails.
#include "document_record.h"
#include "docx_reader.h"
#include "docx_writer.h"
#include "export_document.h"
#include "file_output.h"
#include "gbk_codec.h"
#include "pdf417_decoder.h"
#include "picture_decoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Outcome {
    int ExitCode;
    QString Errors;
};

Outcome RunDocument(const QStringList& args) {
    QProcess process;
    process.start(TRELVANIC_CLI, QStringList{"document"} + args);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(DocumentCommandTest, FailuresExitWithTheirCodeAndLeaveNoFile) {
    QTemporaryDir dir;
    const QString docx = dir.filePath("out.docx");
    struct Case {
        const char* Name;
        QStringList Args;
        int ExitCode;
        QString Message;
    };
    const Case cases[] = {
        {"record too big",
         {"--custom-field", QString(6000, 'x'), "--output", docx},
         3,
         "The text is too big"},
        {"no output", {"--barcode-number", "1"}, 2, "--output"},
        {"file and folder", {"--output", docx, "--output-dir", dir.path()}, 2, "not both"},
        {"stray argument", {"extra", "--output", docx}, 2, "extra"},
        {"character outside GBK",
         {"--document-number", "第😀号", "--output", docx},
         1,
         "文号或期号"},
        {"folder missing",
         {"--output", dir.filePath("missing/out.docx")},
         1,
         dir.filePath("missing/out.docx")},
        {"module too narrow", {"--module-mm", "0.01", "--output", docx}, 2, "--module-mm"},
        {"rows too high", {"--line-height", "11", "--output", docx}, 2, "--line-height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Outcome outcome = RunDocument(c.Args);
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << outcome.Errors.toStdString();
        EXPECT_TRUE(outcome.Errors.contains(c.Message)) << outcome.Errors.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

TDocumentFields FieldsOfTheSample() {
    TDocumentFields fields;
    fields.BarcodeNumber = "A-1";
    fields.IssuingUnit = Utf8ToGbk("市档案局", "");
    fields.DocumentTitle = Utf8ToGbk("关于\r\n年度归档", "");
    fields.SecrecyLevel = fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = "20260101";
    fields.BarcodeDate = "20260102";
    return fields;
}
const QStringList SampleOptions{"--barcode-number", "A-1",
                                "--issuing-unit",   "市档案局",
                                "--document-title", "关于\n年度归档",
                                "--document-date",  "20260101",
                                "--barcode-date",   "20260102"};

// The window's export writes this same document (see the export's tests).
TEST(DocumentCommandTest, TheDocumentIsTheDocumentCoresExport) {
    QTemporaryDir dir;
    const QString docx = dir.filePath("out.docx");
    const Outcome outcome = RunDocument(SampleOptions + QStringList{"--output", docx});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Errors.toStdString();
    const QString direct = dir.filePath("direct.docx");
    WriteFileWhole(direct.toStdString(), WriteDocx(BuildExportDocument(FieldsOfTheSample())));
    EXPECT_EQ(trelvanic::test::ReadDocxParts(docx), trelvanic::test::ReadDocxParts(direct));
}

// Named as the window names its documents, never replacing one, and handed to
// the opener given.
TEST(DocumentCommandTest, AFolderGetsANewDocumentThatTheOpenerIsGiven) {
    QTemporaryDir dir;
    const QString opened = dir.filePath("opened.txt");
    const QString opener = dir.filePath("opener.sh");
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The opener runs on after the tool has returned: it writes the path
    // beside and renames it, so that the file appears whole or not at all.
    script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + ".part' && mv '" + opened +
                  ".part' '" + opened + "'\n")
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QStringList written;
    for (int run = 0; run < 2; ++run) {
        QProcess process;
        process.start(TRELVANIC_CLI,
                      QStringList{"document"} + SampleOptions +
                          QStringList{"--output-dir", dir.filePath("docs"), "--opener", opener});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        written << QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    const QStringList files = QDir(dir.filePath("docs")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    for (const QString& path : written) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("A-1_")) << path.toStdString();
        EXPECT_TRUE(files.contains(QFileInfo(path).fileName())) << path.toStdString();
    }
    for (int wait = 0; wait < 1200 && !QFile::exists(opened); ++wait)
        QThread::msleep(50);
    QFile result(opened);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.contains(QString::fromUtf8(result.readAll())));
}

// A module width and row height asked for are the symbol's size in the
// document: 0.5 mm modules, rows of three, drawn at two pixels a millimetre
// one pixel a module, which reads back to the record.
TEST(DocumentCommandTest, TheSymbolTakesTheSizeAskedFor) {
    QTemporaryDir dir;
    const QString docx = dir.filePath("out.docx");
    const Outcome outcome = RunDocument(
        SampleOptions + QStringList{"--module-mm", "0.5", "--line-height", "3", "--output", docx});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Errors.toStdString();
    const trelvanic::test::DocxContent content = trelvanic::test::ReadDocx(docx);
    ASSERT_EQ(content.PictureBytes.size(), 1u);
    const auto& [id, emf] = *content.PictureBytes.begin();
    const QImage symbol = trelvanic::test::RenderEmf(emf, 2);
    // 188 modules and two of quiet zone on each side.
    EXPECT_EQ(symbol.width(), 192);
    EXPECT_EQ(symbol.height() % 3, 1); // rows of three and four modules of quiet zone
    EXPECT_EQ(content.Extents.at(id),
              (std::pair<qint64, qint64>{192 * 18000LL, symbol.height() * 18000LL}));
    const trelvanic::test::DecodedSymbol decoded = trelvanic::test::DecodePDF417Picture(symbol);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    const std::string record = BuildDocumentRecord(FieldsOfTheSample());
    EXPECT_EQ(decoded.Bytes, std::vector<uint8_t>(record.begin(), record.end()));
}

// The document's symbol is the vector picture of the window's bitmap: drawn
// at 96 pixels an inch it is that bitmap inside two modules of white.
TEST(DocumentCommandTest, ThePngIsTheBitmapOfTheDocumentsVectorSymbol) {
    QTemporaryDir dir;
    const QString docx = dir.filePath("out.docx");
    const QString png = dir.filePath("out.png");
    const Outcome outcome =
        RunDocument({"--barcode-number", "A-1", "--document-date", "20260101", "--barcode-date",
                     "20260102", "--output", docx, "--png", png});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Errors.toStdString();

    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 188);
    const trelvanic::test::DocxContent content = trelvanic::test::ReadDocx(docx);
    ASSERT_EQ(content.Images.size(), 1u);
    const auto& [id, vector] = *content.Images.begin();
    EXPECT_TRUE(content.PictureParts.at(id).endsWith(".emf"));
    ASSERT_EQ(vector.size(), picture.size() + QSize(4, 4));
    EXPECT_EQ(vector.copy(2, 2, picture.width(), picture.height())
                  .convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));
    // Placed at its size, a module 1/96 inch (9525 EMU), to the metafile's
    // hundredth of a millimetre (360 EMU).
    const auto [cx, cy] = content.Extents.at(id);
    EXPECT_LE(std::abs(cx - vector.width() * 9525LL), 180);
    EXPECT_LE(std::abs(cy - vector.height() * 9525LL), 180);

    const trelvanic::test::DecodedSymbol decoded = trelvanic::test::DecodePDF417Picture(picture);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    TDocumentFields fields;
    fields.BarcodeNumber = "A-1";
    fields.SecrecyLevel = fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = "20260101";
    fields.BarcodeDate = "20260102";
    const std::string record = BuildDocumentRecord(fields);
    EXPECT_EQ(trelvanic::test::Hex(decoded.Bytes),
              trelvanic::test::Hex(std::vector<uint8_t>(record.begin(), record.end())));
}

} // namespace
