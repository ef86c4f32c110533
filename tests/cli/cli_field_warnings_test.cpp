// Warnings that save a receiving office: a caret or the end mark in a field,
// and control characters, are named on standard error by every command that
// makes a symbol, before it goes out; the bytes stay as given, and the
// document shows a control character the symbol carries instead of dropping it.
#include "cli_runner.h"
#include "docx_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using trelvanic::test::RunCli;

constexpr char CaretWarning[] =
    "trelvanic-cli: warning: The field \"文件标题\" holds a caret \"^\"";

TEST(CliFieldWarnings, ACaretInAFieldIsWarnedOfByEveryCommandThatMakesASymbol) {
    QTemporaryDir dir;
    const std::string docx = dir.filePath("a.docx").toStdString();
    const std::vector<std::string> title = {"--document-title", "关于^通知", "--barcode-number",
                                            "0001"};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), title.begin(), title.end());
        return args;
    };
    const auto record = RunCli(with({"record"}));
    ASSERT_EQ(record.ExitCode, 0) << record.Err;
    EXPECT_NE(record.Err.find(CaretWarning), std::string::npos) << record.Err;
    EXPECT_NE(record.Out.find("^0001^"), std::string::npos);

    const auto document = RunCli(with({"document", "--output", docx}));
    ASSERT_EQ(document.ExitCode, 0) << document.Err;
    EXPECT_NE(document.Err.find(CaretWarning), std::string::npos) << document.Err;
    const auto stamp = RunCli(with({"stamp", docx, "--replace"}));
    ASSERT_EQ(stamp.ExitCode, 0) << stamp.Err;
    EXPECT_NE(stamp.Err.find(CaretWarning), std::string::npos) << stamp.Err;

    // encode takes bytes: a record among them that does not read back is named.
    const auto encode = RunCli({"encode", "-"}, record.Out);
    ASSERT_EQ(encode.ExitCode, 0) << encode.Err;
    EXPECT_NE(encode.Err.find("trelvanic-cli: warning: The record holds 1 caret(s) more"),
              std::string::npos)
        << encode.Err;
    EXPECT_NE(encode.Err.find("条码编号"), std::string::npos) << encode.Err;

    // Without one, nothing is said.
    const auto plain = RunCli({"record", "--document-title", "关于通知"});
    EXPECT_EQ(plain.Err, "");
    const auto plainEncode = RunCli({"encode", "-"}, plain.Out);
    EXPECT_EQ(plainEncode.Err, "");
}

TEST(CliFieldWarnings, AControlCharacterIsKeptInTheSymbolAndShownInTheDocument) {
    QTemporaryDir dir;
    const QString docx = dir.filePath("a.docx");
    const auto record = RunCli({"record", "--issuing-unit", "办公厅\x07", "--hex"});
    ASSERT_EQ(record.ExitCode, 0) << record.Err;
    EXPECT_NE(record.Out.find("07"), std::string::npos);
    EXPECT_NE(record.Err.find("\"发文单位\" holds the control character(s) \\x07 (shown as \u2407)"),
              std::string::npos)
        << record.Err;

    const auto document =
        RunCli({"document", "--issuing-unit", "办公厅\x07\x1B", "--output", docx.toStdString()});
    ASSERT_EQ(document.ExitCode, 0) << document.Err;
    const QString text =
        QString::fromUtf8(trelvanic::test::ReadDocxParts(docx).at("word/document.xml"));
    EXPECT_TRUE(text.contains(QStringLiteral("办公厅\u2407\u241B"))) << text.toStdString();
}

} // namespace
