// No input is ever an output: every command that writes refuses a file that
// it reads, by the same path, another path or a link to it, and leaves it as
// it was; a document made into a folder never takes the name of one there.
#include "cli_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using trelvanic::test::ReadWholeFile;
using trelvanic::test::RunCli;

// Each test gets a fresh temporary folder holding a document made by the tool, a symbolic link and
// a hard link to it, an empty subfolder so "sub/../" can reach it, and a small record file for
// encode.
class NoInputIsOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The clerk's document, made by the tool itself, and ways to reach it.
        const auto made = RunCli({"document", "--output", Path("mine.docx"), "--document-title",
                                  "关于年度归档的通知", "--barcode-number", "0001"});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        // Original keeps the document's bytes so later checks can show nothing rewrote it through
        // any of its paths.
        Original = ReadWholeFile(Path("mine.docx"));
        fs::create_symlink(Path("mine.docx"), Path("symlink.docx"));
        // The hard link makes the link count 2. Writing a new file over mine.docx by replacing it
        // would leave that path with a count of 1, which the test checks for.
        fs::create_hard_link(Path("mine.docx"), Path("hardlink.docx"));
        fs::create_directory(Path("sub"));
        std::ofstream(Path("record.txt"), std::ios::binary) << "GB0626-2005^0001^|";
    }
    std::string Path(const std::string& name) const {
        return Dir.filePath(QString::fromStdString(name)).toStdString();
    }
    QTemporaryDir Dir;
    std::string Original;
};

// Every case's output resolves to the file the command reads, by the same path, a link, a path
// through sub/.., or the --png picture. Each must exit 2, say "is the input", and leave the
// input's bytes unchanged.
TEST_F(NoInputIsOutput, EveryCommandRefusesToWriteOverWhatItReads) {
    const std::string other = Path("other.docx");
    const struct {
        const char* What;
        std::vector<std::string> Args;
        std::string Input;
    } cases[] = {
        {"document over its --fields-from",
         {"document", "--fields-from", Path("mine.docx"), "--output", Path("mine.docx")},
         Path("mine.docx")},
        {"document over a symbolic link to it",
         {"document", "--fields-from", Path("mine.docx"), "--output", Path("symlink.docx")},
         Path("mine.docx")},
        {"document over a hard link to it",
         {"document", "--fields-from", Path("hardlink.docx"), "--output", Path("mine.docx")},
         Path("mine.docx")},
        {"document over another path to it",
         {"document", "--fields-from", Path("mine.docx"), "--output", Path("sub/../mine.docx")},
         Path("mine.docx")},
        {"document's picture over it",
         {"document", "--fields-from", Path("mine.docx"), "--output", other, "--png",
          Path("mine.docx")},
         Path("mine.docx")},
        {"fields over the document read", {"fields", Path("mine.docx"), "-o", Path("symlink.docx")},
         Path("mine.docx")},
        {"encode over its input",
         {"encode", Path("record.txt"), "--format", "svg", "-o", Path("record.txt")},
         Path("record.txt")},
        {"stamp over its --fields-from",
         {"stamp", other, "--fields-from", Path("mine.docx"), "--output", Path("hardlink.docx")},
         Path("mine.docx")},
    };
    // other.docx is a plain copy, used as an output that is not the input and as stamp's document.
    // Afterwards it must still equal Original.
    fs::copy_file(Path("mine.docx"), other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string before = ReadWholeFile(c.Input);
        const auto result = RunCli(c.Args);
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_NE(result.Err.find("is the input"), std::string::npos) << result.Err;
        EXPECT_EQ(ReadWholeFile(c.Input), before);
    }
    // The links must survive too; a refusal that deleted or replaced either one would fail here.
    EXPECT_TRUE(fs::is_symlink(Path("symlink.docx")));
    EXPECT_EQ(fs::hard_link_count(Path("mine.docx")), 2u);
    EXPECT_EQ(ReadWholeFile(other), Original);

    // Two outputs of one command are no more one file than an input is.
    const auto both = RunCli({"document", "--output", Path("new.docx"), "--png", Path("new.docx")});
    // Two outputs naming one file are refused before anything is written, so new.docx must not
    // exist afterwards.
    EXPECT_EQ(both.ExitCode, 2) << both.Err;
    EXPECT_NE(both.Err.find("are the same file"), std::string::npos) << both.Err;
    EXPECT_FALSE(fs::exists(Path("new.docx")));
}

// With barcode number "mine", the folder's default name would be mine.docx, the very file read.
// The first line of standard output is the path actually written, and it must be another file.
TEST_F(NoInputIsOutput, ADocumentMadeIntoAFolderLeavesTheDocumentThereAsItWas) {
    const auto result = RunCli({"document", "--fields-from", Path("mine.docx"), "--output-dir",
                                Dir.path().toStdString(), "--barcode-number", "mine"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string written = result.Out.substr(0, result.Out.find('\n'));
    EXPECT_FALSE(fs::equivalent(written, Path("mine.docx")));
    EXPECT_EQ(ReadWholeFile(Path("mine.docx")), Original);
}

} // namespace
