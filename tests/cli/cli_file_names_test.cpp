// File names are bytes: a GBK name from a Windows share is no UTF-8, and a
// name may hold an escape character. The reports stay valid JSON and UTF-8
// CSV whatever the names, and nothing a terminal would act on reaches it raw.
#include "cli_runner.h"
#include "unicode_text.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using trelvanic::test::RunCli;

const std::string GbkName = "\xB9\xAB\xCE\xC4"; // 公文 in GBK
const std::string EscapeName = "red\x1B[31m";

// A symbol written by the tool, enlarged with a quiet zone as on a scanned page.
void WriteSymbolPicture(const QTemporaryDir& dir, const std::string& path) {
    const std::string png = dir.filePath("s.png").toStdString();
    ASSERT_EQ(RunCli({"document", "--barcode-number", "N-1", "--output",
                      dir.filePath("d.docx").toStdString(), "--png", png})
                  .ExitCode,
              0);
    const QImage symbol(QString::fromStdString(png));
    QImage page(symbol.width() * 3 + 60, symbol.height() * 3 + 60, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter(&page).drawImage(QRect(30, 30, symbol.width() * 3, symbol.height() * 3), symbol);
    ASSERT_TRUE(page.save(dir.filePath("page.png")));
    std::filesystem::rename(dir.filePath("page.png").toStdString(), path);
}

void ExpectShownWhole(const std::string& output) {
    EXPECT_EQ(FindInvalidUtf8(output), std::nullopt) << output;
    EXPECT_EQ(output.find('\x1B'), std::string::npos) << output;
}

// Qt cannot name, and so not remove, a file whose name is not UTF-8.
struct TRemovedAtEnd {
    std::string Folder;
    ~TRemovedAtEnd() { std::filesystem::remove_all(Folder); }
};

TEST(CliFileNames, ReportsStayValidWhateverTheNamesHold) {
    QTemporaryDir dir;
    const TRemovedAtEnd removed{dir.path().toStdString()};
    const std::string base = dir.path().toStdString() + "/";
    const std::string gbk = base + GbkName + ".png", escape = base + EscapeName + ".png";
    WriteSymbolPicture(dir, gbk);
    std::filesystem::copy_file(gbk, escape);

    for (const std::string format : {"json", "csv", "text"}) {
        SCOPED_TRACE(format);
        const auto result = RunCli({"scan", gbk, escape, "--format", format});
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        ExpectShownWhole(result.Out);
        if (format == "json") {
            EXPECT_NE(result.Out.find("\\\\xB9\\\\xAB\\\\xCE\\\\xC4.png"), std::string::npos);
        } else {
            EXPECT_NE(result.Out.find("\\xB9\\xAB\\xCE\\xC4.png"), std::string::npos);
            EXPECT_NE(result.Out.find("red\\x1B[31m"), std::string::npos);
        }
    }
    // A program gets the escape character back as JSON gives it.
    const QJsonArray json = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                        RunCli({"scan", gbk, escape, "--format",
                                                                "json"})
                                                            .Out))
                                .array();
    ASSERT_EQ(json.size(), 2);
    EXPECT_EQ(json[0].toObject()["file"].toString().toStdString(), base + "\\xB9\\xAB\\xCE\\xC4.png");
    EXPECT_EQ(json[1].toObject()["file"].toString().toStdString(), escape);

    // fields names its document too, and errors name the files on standard error.
    const std::string docx = base + GbkName + EscapeName + ".docx";
    ASSERT_EQ(RunCli({"document", "--barcode-number", "N-2", "--output", docx}).ExitCode, 0);
    for (const std::string format : {"json", "text"}) {
        const auto result = RunCli({"fields", docx, "--format", format});
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        ExpectShownWhole(result.Out);
    }
    const auto missing = RunCli({"scan", base + EscapeName + GbkName + ".pdf"});
    EXPECT_NE(missing.ExitCode, 0);
    ExpectShownWhole(missing.Err);
    EXPECT_NE(missing.Err.find("red\\x1B[31m\\xB9\\xAB\\xCE\\xC4.pdf"), std::string::npos)
        << missing.Err;
}

} // namespace
