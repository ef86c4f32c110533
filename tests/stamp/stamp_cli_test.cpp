// trelvanic-cli stamp as a clerk's script runs it: a document in, the
// stamped document out, never half a file, and clear refusals.
#include "cli_runner.h"
#include "stamp_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using trelvanic::test::ReadBytes;
using trelvanic::test::RunCli;

// The stream opens in binary mode, so the bytes land unchanged. It is a temporary, so the file is
// flushed and closed at the end of the statement, before the test's next step reads or stamps it.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets its own fresh temporary folder, which is removed with the fixture. The tests can
// therefore count the folder's entries to see that nothing extra was left behind.
class StampCli : public ::testing::Test {
protected:
    // Names are joined into the test's folder and returned as UTF-8, so the non-ASCII names used
    // below reach the tool as the same bytes.
    std::string Path(const char* name) const { return Dir.filePath(name).toStdString(); }
    QTemporaryDir Dir;
};

TEST_F(StampCli, StampsIntoANewFileAndLeavesTheDocumentAsItWas) {
    // The input name is not ASCII, which checks that such paths are opened and written correctly.
    const std::string input = Path("公文.docx");
    const std::string original = trelvanic::test::Fixture("libreoffice-text.docx");
    Write(input, original);
    const auto result = RunCli({"stamp", input, "--output", Path("out.docx"), "--barcode-number",
                                "0001", "--issuing-unit", "办公厅", "--corner", "bottom-right",
                                "--x-mm", "10", "--y-mm", "2"});
    // A successful stamp prints nothing on either stream, so a script can treat any output as a
    // sign of trouble.
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "");
    // The document given as input must be byte-for-byte unchanged when --output names another
    // file.
    EXPECT_EQ(ReadBytes(input), original);
    const auto package = trelvanic::test::ReadZip(ReadBytes(Path("out.docx")));
    ASSERT_EQ(package.Error, "");
    const std::string document = package.Content("word/document.xml");
    const auto offsets = trelvanic::test::AnchorOffsets(document);
    ASSERT_TRUE(offsets);
    std::smatch extent;
    // The first extent in the part is taken as the symbol's size. For the bottom-right corner,
    // each offset is the page edge (twips × 635 EMU) minus the millimetre offset (× 36000 EMU)
    // minus that size. Horizontally: 11906 × 635 = 7,560,310, minus 360,000 for 10 mm, minus cx.
    ASSERT_TRUE(std::regex_search(document, extent, std::regex("extent cx=\"([0-9]+)\" cy=\"([0-9]+)\"")));
    // LibreOffice's page: A4.
    EXPECT_EQ(offsets->first, 11906LL * 635 - 10 * 36000 - std::stoll(extent[1]));
    // Vertically: 16838 × 635 = 10,692,130, minus 72,000 for 2 mm, minus cy.
    EXPECT_EQ(offsets->second, 16838LL * 635 - 2 * 36000 - std::stoll(extent[2]));
}

TEST_F(StampCli, ReplaceWritesOverTheDocumentAndOutputMayNotBeIt) {
    const std::string input = Path("doc.docx");
    Write(input, trelvanic::test::OwnWriterDocx());
    // Each refusal below is a usage error with exit code 2. Naming the input as its own output is
    // refused, and the message points to --replace instead.
    const auto same = RunCli({"stamp", input, "--output", input});
    EXPECT_EQ(same.ExitCode, 2);
    EXPECT_NE(same.Err.find("--replace"), std::string::npos) << same.Err;
    // --output and --replace together are refused, as are neither (next line), no input, an
    // unknown corner name and a negative offset.
    const auto both = RunCli({"stamp", input, "--output", Path("x.docx"), "--replace"});
    EXPECT_EQ(both.ExitCode, 2);
    EXPECT_EQ(RunCli({"stamp", input}).ExitCode, 2);
    EXPECT_EQ(RunCli({"stamp", "--output", Path("x.docx")}).ExitCode, 2);
    EXPECT_EQ(RunCli({"stamp", input, "--output", Path("x.docx"), "--corner", "middle"}).ExitCode, 2);
    EXPECT_EQ(RunCli({"stamp", input, "--output", Path("x.docx"), "--x-mm", "-3"}).ExitCode, 2);
    // None of the refused runs created the output file.
    EXPECT_FALSE(std::filesystem::exists(Path("x.docx")));

    const auto replaced = RunCli({"stamp", input, "--replace", "--barcode-number", "R-1"});
    ASSERT_EQ(replaced.ExitCode, 0) << replaced.Err;
    // A second stamp on an already stamped document must leave exactly one symbol, so it replaces
    // the first rather than adding a second.
    const auto again = RunCli({"stamp", input, "--replace", "--barcode-number", "R-2"});
    ASSERT_EQ(again.ExitCode, 0) << again.Err;
    const std::string document =
        trelvanic::test::ReadZip(ReadBytes(input)).Content("word/document.xml");
    EXPECT_EQ(trelvanic::test::Count(document, "Trelvanic document barcode"), 1u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);
}

// With --replace, the result is written to the file a symbolic link points at, and the link stays
// a link. A file with more than one hard-link name is refused, with exit code 1.
TEST_F(StampCli, ReplaceStampsTheDocumentALinkNamesAndRefusesOneOfSeveralNames) {
    const std::string real = Path("real.docx");
    Write(real, trelvanic::test::OwnWriterDocx());
    std::filesystem::create_directory(Path("links"));
    const std::string link = Path("links/link.docx");
    // The link target is relative to the links folder, so the tool has to resolve it from the
    // link's location.
    std::filesystem::create_symlink("../real.docx", link);
    const auto through = RunCli({"stamp", link, "--replace", "--barcode-number", "L-1"});
    ASSERT_EQ(through.ExitCode, 0) << through.Err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(trelvanic::test::Count(
                  trelvanic::test::ReadZip(ReadBytes(real)).Content("word/document.xml"),
                  "Trelvanic document barcode"),
              1u);
    // Nothing was written beside the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("links")),
                            std::filesystem::directory_iterator()),
              1);

    // A second name of the same file: stamping one would leave the other
    // behind, and writing in place is not whole or nothing.
    const std::string other = Path("other.docx");
    // A hard link gives real.docx a second name. From here on, other.docx and real.docx are the
    // same file.
    std::filesystem::create_hard_link(real, other);
    const std::string stamped = ReadBytes(real);
    const auto refused = RunCli({"stamp", other, "--replace", "--barcode-number", "L-2"});
    // Exit code 1 is a refusal about the document, unlike the usage errors (code 2). The message
    // names the path as it was given and the count of names.
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("The document \"" + other + "\" cannot be replaced: it has 2 names "
                               "(hard links)"),
              std::string::npos)
        << refused.Err;
    EXPECT_EQ(ReadBytes(real), stamped);
    // The refusal leaves both the contents and the second name in place.
    EXPECT_EQ(std::filesystem::hard_link_count(real), 2u);
    // Through a symbolic link to it the same.
    EXPECT_EQ(RunCli({"stamp", link, "--replace"}).ExitCode, 1);
    EXPECT_EQ(ReadBytes(real), stamped);
}

TEST_F(StampCli, ASymbolOutsideTheMarginIsStampedWithAWarning) {
    const std::string input = Path("doc.docx");
    Write(input, trelvanic::test::Fixture("libreoffice-text.docx"));
    // A 0.7 mm module makes the symbol larger than the margin. This is only a warning: the exit
    // code is still 0 and the output is written.
    const auto result = RunCli({"stamp", input, "--output", Path("out.docx"), "--module-mm", "0.7"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Err.find("trelvanic-cli: warning: The symbol"), std::string::npos) << result.Err;
    EXPECT_TRUE(std::filesystem::exists(Path("out.docx")));
}

TEST_F(StampCli, DocumentsThatCannotBeStampedAreNamedAndNothingIsWritten) {
    const std::string doc = Path("old.doc");
    // The test expects the tool to recognise these eight bytes, followed by 1000 zero bytes, as an
    // old Word document, and to name it so.
    Write(doc, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1000, '\0'));
    const auto old = RunCli({"stamp", doc, "--output", Path("out.docx")});
    EXPECT_EQ(old.ExitCode, 1);
    EXPECT_NE(old.Err.find("The document \"" + doc + "\" is an old Word document (.doc)"),
              std::string::npos)
        << old.Err;
    const auto missing = RunCli({"stamp", Path("missing.docx"), "--output", Path("out.docx")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("cannot be opened"), std::string::npos) << missing.Err;
    // The folder itself is given as the input path.
    const auto folder = RunCli({"stamp", Dir.path().toStdString(), "--output", Path("out.docx")});
    EXPECT_EQ(folder.ExitCode, 1);
    EXPECT_NE(folder.Err.find("is a folder"), std::string::npos) << folder.Err;
    const std::string input = Path("doc.docx");
    Write(input, trelvanic::test::OwnWriterDocx());
    // A custom field of 2000 characters is too long for the record. The tool gives a separate exit
    // code, 3, and writes no output.
    const auto tooBig = RunCli({"stamp", input, "--output", Path("out.docx"), "--custom-field",
                                std::string(2000, 'x')});
    EXPECT_EQ(tooBig.ExitCode, 3) << tooBig.Err;
    // Only this last failure ran against a readable document, but out.docx must not exist after
    // any of the failures above.
    EXPECT_FALSE(std::filesystem::exists(Path("out.docx")));
}

// Out of memory is named as such, with the document, never "std::bad_alloc":
// the tool is run with its address space bounded below what a 40 MB
// document needs.
TEST_F(StampCli, RunningOutOfMemoryNamesTheDocument) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The skip is taken before any large buffer is made.
    GTEST_SKIP() << "a sanitizer reserves more address space than the bound";
#endif
    // 40 << 20 is 41,943,040 bytes.
    std::string picture(40 << 20, '\0');
    uint32_t state = 7;
    // A 32-bit linear congruential sequence with a fixed seed, keeping the top 8 bits of each
    // state. This gives the same pseudo-random bytes on every run, which compression cannot shrink
    // much, so the package stays near 40 MB.
    for (char& c : picture)
        c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    const std::string input = Path("large.docx");
    Write(input, trelvanic::test::Package(
                     {{"[Content_Types].xml", trelvanic::test::ContentTypes()},
                      {"_rels/.rels", trelvanic::test::PackageRelationships()},
                      {"word/document.xml", trelvanic::test::DocumentXml("<w:p/>")},
                      {"word/media/picture.bin", picture}}));
    const std::string errors = Path("errors.txt");
    // ulimit -v takes KiB, so 60000 is about 58.6 MiB of address space. exec makes the tool itself
    // run under that limit. Standard error goes to a file so the exact message can be compared.
    const std::string command = "ulimit -v 60000; exec '" TRELVANIC_CLI "' stamp '" + input +
                                "' --output '" + Path("out.docx") + "' 2> '" + errors + "'";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    // If the tool was killed by a signal, WIFEXITED is false and the test stops here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The whole error output must be this one line, naming the document. Any other output, such as
    // a raw exception name, fails the comparison.
    EXPECT_EQ(ReadBytes(errors), "trelvanic-cli: The document \"" + input +
                                     "\" cannot be stamped: there is not enough memory for it. "
                                     "Close other programs and try again.\n");
    EXPECT_FALSE(std::filesystem::exists(Path("out.docx")));
}

TEST_F(StampCli, TheFieldsMayComeFromTheDocumentItself) {
    const std::string input = Path("通知.docx");
    Write(input, trelvanic::test::Fixture("libreoffice-text.docx"));
    // The fields are read from the same file that --replace writes over.
    const auto result = RunCli({"stamp", input, "--replace", "--fields-from", input,
                                "--barcode-number", "2026-9"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(trelvanic::test::Count(
                  trelvanic::test::ReadZip(ReadBytes(input)).Content("word/document.xml"),
                  "Trelvanic document barcode"),
              1u);
}

TEST_F(StampCli, TheToolListsTheCommand) {
    const auto help = RunCli({"--help"});
    // The top-level help must list stamp on a line indented by two spaces.
    EXPECT_NE(help.Out.find("  stamp "), std::string::npos) << help.Out;
    const auto own = RunCli({"stamp", "--help"});
    EXPECT_EQ(own.ExitCode, 0);
    // stamp --help exits with 0 and describes the --corner option.
    EXPECT_NE(own.Out.find("--corner CORNER"), std::string::npos);
}

} // namespace
