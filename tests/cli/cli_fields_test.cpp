// trelvanic-cli fields, and --fields-from of record and document: the fields
// an official document states by its layout.
#include "cli_runner.h"
#include "document_record.h"
#include "gbk_codec.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using trelvanic::test::CliResult;
using trelvanic::test::RunCli;

// The official reader's test documents (CMake compiles this file by its absolute path).
std::string Document(const std::string& name) {
    // Document builds a path relative to this source file, so it works only because __FILE__ is
    // absolute; for example "/src/tests/cli/cli_fields_test.cpp" becomes
    // "/src/tests/cli/../official/documents/letter_form.docx".
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "../official/documents/" + name;
}

// Gbk turns the expected UTF-8 literals into GBK bytes, so the record built from them can be
// compared byte for byte with what the CLI writes.
std::string Gbk(std::string_view utf8) {
    return Utf8ToGbk(utf8, "test");
}

// Holds checks for a fragment of the output, so each test pins only the parts it cares about and
// not the whole text.
bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// In JSON, a field that was not read is null, and a field that was read carries its value and a
// certainty. The issuing unit here is "certain" and the document number "likely". A paragraph
// entry gives its index and text, and not_read is empty for this document.
TEST(CliFields, JsonNamesTheFieldsAsScanDoes) {
    const CliResult result =
        RunCli({"fields", Document("secret_urgent_table_masthead.docx"), "--format", "json"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "\"BarcodeNumber\": null")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "\"IssuingUnit\": {\"value\": \"江苏省人民政府\", "
                                  "\"certainty\": \"certain\"")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "\"DocumentNumber\": {\"value\": \"苏政发〔2026〕3号\", "
                                  "\"certainty\": \"likely\"")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "\"DocumentDate\": {\"value\": \"20260305\"")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "{\"paragraph\": 2, \"text\": \"机密★1年\"}")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "\"not_read\": []")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "\"CustomField\": null")) << result.Out;
}

// The text format gives each field its Chinese label and a full-width colon with a two-space
// indent. Fields the reader could not find are listed again under the 未读出 heading with a
// four-space indent.
TEST(CliFields, TextUsesTheWindowsLabelsAndListsWhatWasNotRead) {
    const CliResult result = RunCli({"fields", Document("letter_form.docx")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "  发文单位：北京市财政局办公室\n")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "  紧急程度：特提\n")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "未读出 (not read):\n    保密期限：")) << result.Out;
}

// A document without the official layout still exits 0, and the fields it lacks are listed in
// not_read, starting with IssuingUnit and DocumentType.
TEST(CliFields, ADocumentWithoutTheLayoutIsReadAndSaysSo) {
    const CliResult result =
        RunCli({"fields", Document("meeting_notes.docx"), "--format=json"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "\"not_read\": [\"IssuingUnit\", \"DocumentType\"")) << result.Out;
}

// Input that cannot be read exits 1 and prints nothing on standard output: an old .doc, or an
// archive over the 32 MiB limit. Usage mistakes exit 2: no file, two files, or an unknown format.
// Help exits 0.
TEST(CliFields, BadDocumentsAndUsage) {
    CliResult result = RunCli({"fields", Document("bad/old_word.doc")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(Holds(result.Err, "is a Word 97-2003 document (.doc)")) << result.Err;
    EXPECT_TRUE(result.Out.empty());
    result = RunCli({"fields", Document("bad/zip_bomb.docx")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(Holds(result.Err, "32 MiB")) << result.Err;
    EXPECT_EQ(RunCli({"fields"}).ExitCode, 2);
    EXPECT_EQ(RunCli({"fields", "a.docx", "b.docx"}).ExitCode, 2);
    EXPECT_EQ(RunCli({"fields", Document("letter_form.docx"), "--format", "csv"}).ExitCode, 2);
    result = RunCli({"fields", "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(Holds(result.Out, "Usage: trelvanic-cli fields")) << result.Out;
    EXPECT_TRUE(Holds(RunCli({"--help"}).Out, "  fields    "));
}

// The expected bytes come from BuildDocumentRecord, so the command's record must match exactly.
// The title keeps the document's \r\n line break. Options override only the fields they name.
TEST(CliFields, RecordTakesTheFieldsFromADocumentAndOptionsOverrideThem) {
    const CliResult read = RunCli({"record", "--fields-from", Document("single_organ_notice.docx"),
                                   "--barcode-number", "0001", "--barcode-date", "20261212",
                                   "--secrecy-level=秘密"});
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    TDocumentFields fields;
    fields.BarcodeNumber = "0001";
    fields.IssuingUnit = Gbk("国务院办公厅");
    fields.DocumentType = Gbk("通知");
    fields.DocumentNumber = Gbk("国办发〔2026〕12号");
    fields.MainRecipient = Gbk("各省、自治区、直辖市人民政府，国务院各部委、各直属机构");
    fields.DocumentTitle = Gbk("国务院办公厅关于加强公文条码管理\r\n工作的通知");
    fields.SecrecyLevel = Gbk("秘密");
    fields.Urgency = Gbk("无");
    // DocumentDate stays as read from the document (20261211), while BarcodeDate takes the
    // option's 20261212.
    fields.DocumentDate = "20261211";
    fields.ReleaseLevel = Gbk("公开发布");
    fields.BarcodeDate = "20261212";
    EXPECT_EQ(read.Out, BuildDocumentRecord(fields));

    // A --fields-from document that cannot be used exits 1, but the option given with no value is
    // a usage error and exits 2.
    const CliResult bad = RunCli({"record", "--fields-from=" + Document("bad/empty.docx")});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_TRUE(Holds(bad.Err, "is empty.")) << bad.Err;
    EXPECT_EQ(RunCli({"record", "--fields-from"}).ExitCode, 2);
    EXPECT_TRUE(Holds(RunCli({"record", "--help"}).Out, "--fields-from FILE.docx"));
}

TEST(CliFields, DocumentTakesTheFieldsFromADocument) {
    QTemporaryDir dir;
    const std::string output = dir.filePath("out.docx").toStdString();
    const CliResult result = RunCli({"document", "--fields-from",
                                     Document("joint_textbox_masthead.docx"), "--output", output});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // A size above 1000 bytes is only a rough sign that a whole document was written from the
    // fields read.
    EXPECT_TRUE(std::filesystem::file_size(output) > 1000);
}

} // namespace
