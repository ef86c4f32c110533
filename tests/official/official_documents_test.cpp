// The committed test documents (make_documents.py, and one converted by
// LibreOffice from text) read into the fields they state; the malformed and
// hostile ones refused with a clear message.
#include "docx_file.h"
#include "file_error.h"
#include "gbk_codec.h"
#include "layout_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Beside this file (CMake compiles it by its absolute path).
std::string DocumentsDir() {
    // The source path is compiled into the binary, so the documents are found wherever the tests
    // are run from. The cut at the last '/' assumes that separator.
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "documents/";
}

// The proposal a document should give for one field: its text and how certain the reader is of it.
struct TExpected {
    std::string Value; // UTF-8
    TCertainty Certainty;
};

// One committed document, with the fields it must propose and the fields it must leave unread, in
// the order NotRead() yields them.
struct TDocumentCase {
    std::string File;
    std::map<std::string, TExpected> Fields; // by DocumentFieldInfos Name
    std::vector<std::string> NotRead;
};

// Named by their file in the tests' names.
void PrintTo(const TDocumentCase& c, std::ostream* out) {
    *out << c.File;
}

// Short names so the table below reads as a list.
constexpr auto Certain = TCertainty::Certain;
constexpr auto Likely = TCertainty::Likely;
constexpr auto Guessed = TCertainty::Guessed;

// Built once on the first call and returned by reference, so ValuesIn and every test see the same
// vector.
const std::vector<TDocumentCase>& Cases() {
    // A two-line title keeps its break as '\n'. An unmarked document gets 无 with Likely for
    // SecrecyLevel and Urgency. Documents outside the official layout propose nothing, or only
    // guesses.
    static const std::vector<TDocumentCase> cases{
        {"single_organ_notice.docx",
         {{"IssuingUnit", {"国务院办公厅", Certain}},
          {"DocumentType", {"通知", Certain}},
          {"DocumentNumber", {"国办发〔2026〕12号", Certain}},
          {"MainRecipient", {"各省、自治区、直辖市人民政府，国务院各部委、各直属机构", Certain}},
          {"DocumentTitle", {"国务院办公厅关于加强公文条码管理\n工作的通知", Certain}},
          {"SecrecyLevel", {"无", Likely}},
          {"Urgency", {"无", Likely}},
          {"DocumentDate", {"20261211", Certain}},
          {"ReleaseLevel", {"公开发布", Certain}}},
         {"SecrecyPeriod"}},
        {"secret_urgent_table_masthead.docx",
         {{"IssuingUnit", {"江苏省人民政府", Certain}},
          {"DocumentType", {"决定", Certain}},
          {"DocumentNumber", {"苏政发〔2026〕3号", Likely}},
          {"MainRecipient", {"各设区市人民政府，省各委办厅局，省各直属单位", Certain}},
          {"DocumentTitle",
           {"江苏省人民政府关于表彰2025年度全省档案工作先进集体的决定", Certain}},
          {"SecrecyLevel", {"机密", Certain}},
          {"SecrecyPeriod", {"1年", Certain}},
          {"Urgency", {"特急", Certain}},
          {"DocumentDate", {"20260305", Certain}},
          {"ReleaseLevel", {"县团级", Certain}}},
         {}},
        {"joint_textbox_masthead.docx",
         {{"IssuingUnit", {"中共南京市委办公厅、南京市人民政府办公厅", Certain}},
          {"DocumentType", {"通知", Certain}},
          {"DocumentNumber", {"宁委办发〔2026〕7号", Likely}},
          {"MainRecipient", {"各区委、区人民政府，市委各部委，市各委办局", Certain}},
          {"DocumentTitle",
           {"中共南京市委办公厅南京市人民政府办公厅\n关于印发《南京市公文处理实施细则》的通知",
            Certain}},
          {"SecrecyLevel", {"秘密", Certain}},
          {"SecrecyPeriod", {"10年", Certain}},
          {"Urgency", {"加急", Certain}},
          {"DocumentDate", {"20261120", Certain}}},
         {"ReleaseLevel"}},
        {"letter_form.docx",
         {{"IssuingUnit", {"北京市财政局办公室", Certain}},
          {"DocumentType", {"函", Certain}},
          {"DocumentNumber", {"京财办函〔2026〕45号", Certain}},
          {"MainRecipient", {"北京市审计局", Certain}},
          {"DocumentTitle", {"北京市财政局办公室关于商请提供2025年度审计资料的函", Certain}},
          {"SecrecyLevel", {"无", Likely}},
          {"Urgency", {"特提", Certain}},
          {"DocumentDate", {"20260109", Certain}}},
         {"SecrecyPeriod", "ReleaseLevel"}},
        {"notice_spaced_masthead.docx",
         {{"IssuingUnit", {"国务院", Certain}},
          {"DocumentType", {"通知", Certain}},
          {"DocumentNumber", {"国发〔2026〕1号", Likely}},
          {"DocumentTitle", {"国务院关于2026年部分节假日安排的通知", Certain}},
          {"DocumentDate", {"20260108", Certain}},
          {"ReleaseLevel", {"公开发布", Certain}}},
         {"SecrecyPeriod"}},
        {"libreoffice_text.docx",
         {{"IssuingUnit", {"中华人民共和国教育部", Likely}},
          {"DocumentType", {"通知", Likely}},
          {"DocumentNumber", {"教发〔2026〕8号", Likely}},
          {"MainRecipient", {"各省、自治区、直辖市教育厅（教委），新疆生产建设兵团教育局", Certain}},
          {"DocumentTitle", {"教育部关于开展2026年全国教育统计工作的通知", Likely}},
          {"SecrecyLevel", {"秘密", Certain}},
          {"SecrecyPeriod", {"6个月", Certain}},
          {"Urgency", {"加急", Certain}},
          {"DocumentDate", {"20260901", Certain}},
          {"ReleaseLevel", {"省军级", Certain}}},
         {}},
        {"meeting_notes.docx",
         {},
         {"IssuingUnit", "DocumentType", "DocumentNumber", "MainRecipient", "DocumentTitle",
          "SecrecyLevel", "SecrecyPeriod", "Urgency", "DocumentDate", "ReleaseLevel"}},
        {"personal_letter.docx",
         {{"IssuingUnit", {"李四", Guessed}},
          {"MainRecipient", {"张经理", Guessed}},
          {"DocumentDate", {"20260601", Likely}}},
         {"DocumentType", "DocumentNumber", "DocumentTitle", "SecrecyLevel", "SecrecyPeriod",
          "Urgency", "ReleaseLevel"}},
        {"not_gbk_title.docx",
         {{"IssuingUnit", {"国务院办公厅", Certain}},
          {"DocumentType", {"通知", Certain}},
          {"DocumentDate", {"20261212", Certain}}},
         {"DocumentTitle", "SecrecyPeriod", "ReleaseLevel"}},
    };
    return cases;
}

// Maps a field name to its index in DocumentFieldInfos. An unknown name records a test failure and
// returns 0 so the test can go on.
size_t FieldNamed(const std::string& name) {
    for (size_t i = 0; i < DocumentFieldInfos.size(); ++i)
        if (DocumentFieldInfos[i].Name == name) return i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Parameterised over Cases(), with one test per document.
class OfficialDocuments : public testing::TestWithParam<TDocumentCase> {};

TEST_P(OfficialDocuments, GiveTheFieldsTheyState) {
    const TDocumentCase& expected = GetParam();
    // The file is read from disk first, and its paragraphs then go to the layout reader.
    const TLayoutReading reading = ReadOfficialLayout(ReadDocxFile(DocumentsDir() + expected.File));
    for (const auto& [name, field] : expected.Fields) {
        // Proposals is indexed like DocumentFieldInfos.
        const std::optional<TFieldProposal>& proposal = reading.Proposals[FieldNamed(name)];
        // A missing proposal is reported together with the reader's reason for not reading it.
        ASSERT_TRUE(proposal) << name << ": " << reading.WhyNotRead[FieldNamed(name)];
        EXPECT_EQ(proposal->Text, field.Value) << name;
        // Certainties are compared by name so a failure prints them in words, followed by the
        // reader's reason.
        EXPECT_EQ(CertaintyName(proposal->Certainty), CertaintyName(field.Certainty))
            << name << ": " << proposal->Reason;
        // The value the window's field holds: GBK, lines joined by CR LF.
        std::string crlf = field.Value;
        // Each '\n' becomes "\r\n", and the search resumes two past it, beyond the inserted pair.
        // For example, "A\nB" becomes "A\r\nB" and the next search starts at index 3.
        for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
            crlf.replace(at, 1, "\r\n");
        // The window's value is the GBK form of the CR LF text.
        EXPECT_EQ(proposal->Value, Utf8ToGbk(crlf, name)) << name;
        // Every proposed field except SecrecyLevel and Urgency must name where it came from, since
        // those two can be 无 for want of any mark.
        if (name != "SecrecyLevel" && name != "Urgency") {
            EXPECT_FALSE(proposal->Sources.empty()) << name;
        }
        // Paragraph numbers in sources count from 1.
        for (const TFieldSource& source : proposal->Sources) EXPECT_GE(source.Paragraph, 1u);
    }
    std::vector<std::string> notRead;
    // Each unread field must carry a reason, and the list of unread fields must match the expected
    // one in order.
    for (const size_t field : reading.NotRead()) {
        notRead.emplace_back(DocumentFieldInfos[field].Name);
        EXPECT_FALSE(reading.WhyNotRead[field].empty()) << DocumentFieldInfos[field].Name;
    }
    EXPECT_EQ(notRead, expected.NotRead);
    // Only the period of a document without a secrecy mark cannot be stated.
    const std::optional<TFieldProposal>& level = reading.Proposals[FieldNamed("SecrecyLevel")];
    // A level of 无 counts as unmarked, just as no level does.
    const bool marked = level && level->Text != "无";
    // NotStated is expected true only for SecrecyPeriod of an unmarked document. Every other
    // field, read or not, is expected false.
    for (size_t field = 0; field < DocumentFieldInfos.size(); ++field)
        EXPECT_EQ(reading.NotStated[field], field == FieldNamed("SecrecyPeriod") && !marked)
            << DocumentFieldInfos[field].Name;
    // The barcode's own fields and the custom field are never proposed.
    for (const char* never : {"BarcodeNumber", "BarcodeMaker", "BarcodeDate", "CustomField"})
        EXPECT_FALSE(reading.Proposals[FieldNamed(never)]) << never;
}

// Test names are the file name up to its first '.', so single_organ_notice.docx runs as
// …/single_organ_notice; gtest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Committed, OfficialDocuments, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TDocumentCase>& param) {
                             std::string name = param.param.File;
                             return name.substr(0, name.find('.'));
                         });

// A malformed document and a fragment that its error message must contain.
struct TBadCase {
    std::string File;
    std::string Message; // a part of the message
};

void PrintTo(const TBadCase& c, std::ostream* out) {
    *out << c.File;
}

class BadDocuments : public testing::TestWithParam<TBadCase> {};

// ReadDocxFile alone must refuse each of these; the layout reader is never reached.
TEST_P(BadDocuments, AreRefusedWithAClearMessage) {
    const TBadCase& bad = GetParam();
    const std::string path = DocumentsDir() + "bad/" + bad.File;
    try {
        ReadDocxFile(path);
        FAIL() << bad.File << " was read";
    } catch (const TFileError& error) {
        const std::string message = error.what();
        // Every message begins by quoting the full path as given, then states the problem.
        EXPECT_TRUE(message.starts_with("The document \"" + path + "\" ")) << message;
        EXPECT_NE(message.find(bad.Message), std::string::npos) << message;
    }
}

// Each refusal has its own fragment: an empty file, a zip without its directory, an old Word file,
// no main part, more than 32 MiB unpacked, a DOCTYPE, nesting past 64 levels, malformed XML and a
// spreadsheet package.
INSTANTIATE_TEST_SUITE_P(
    Committed, BadDocuments,
    testing::Values(TBadCase{"empty.docx", "is empty."},
                    TBadCase{"broken_zip.docx", "is damaged: its zip directory is missing"},
                    TBadCase{"old_word.doc", "save it without a password as a Word document (.docx)"},
                    TBadCase{"no_document_part.docx", "has no main document part"},
                    TBadCase{"zip_bomb.docx", "is larger than the limit of 32 MiB unpacked"},
                    TBadCase{"billion_laughs.docx", "declares a document type (DOCTYPE)"},
                    TBadCase{"deep_nesting.docx", "nests elements deeper than 64 levels"},
                    TBadCase{"not_xml.docx", "is not well-formed XML"},
                    TBadCase{"workbook.docx", "is an .xlsx workbook, not a Word document"}),
    [](const testing::TestParamInfo<TBadCase>& param) {
        std::string name = param.param.File;
        return name.substr(0, name.find('.'));
    });

TEST(DocxFile, NamesAMissingFileAndAFolder) {
    // A missing file is refused as a file error.
    EXPECT_THROW(ReadDocxFile(DocumentsDir() + "no such file.docx"), TFileError);
    try {
        // The folder of bad documents serves as a path that is a folder.
        ReadDocxFile(DocumentsDir() + "bad");
        FAIL();
    } catch (const TFileError& error) {
        EXPECT_NE(std::string(error.what()).find("is a folder, not a file."), std::string::npos);
    }
}

TEST(DocxFile, KeepsToItsFileLimit) {
    TDocxLimits limits;
    // 1000 bytes is below the committed notice's size, so reading it must be refused with the
    // limit stated in bytes.
    limits.MaxFileBytes = 1000;
    try {
        ReadDocxFile(DocumentsDir() + "single_organ_notice.docx", limits);
        FAIL();
    } catch (const TFileError& error) {
        EXPECT_NE(std::string(error.what()).find("is larger than the limit of 1000 bytes"),
                  std::string::npos)
            << error.what();
    }
}

} // namespace
