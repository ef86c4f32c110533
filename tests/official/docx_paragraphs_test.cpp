// Paragraphs from the main part of a .docx as Word writes it: runs joined,
// breaks and tabs kept, deleted and field-code text left out, tables and
// text boxes (once) read in order, alignment, size and colour noted.
#include "docx_paragraphs.h"
#include "file_error.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The WordprocessingML namespace; Docx binds it to the w: prefix, so every w: element in the
// bodies below is in it.
const std::string W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Wraps a body in a minimal package whose relationship points at "/word/./main.xml", so the reader
// has to follow the relationship and resolve the leading slash and the "." rather than look for a
// fixed part name. Root defaults to a Word document; a test can pass another root to build a main
// part that is not one.
std::string Docx(const std::string& body, const std::string& root = "w:document") {
    TZipWriter writer(0);
    writer.Add("_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
               "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
               "officeDocument/2006/relationships/officeDocument\" Target=\"/word/./main.xml\"/>"
               "</Relationships>");
    // The mc namespace is declared on the root so the AlternateContent bodies below are
    // well-formed.
    writer.Add("word/main.xml", "<" + root + " xmlns:w=\"" + W +
                                    "\" xmlns:mc=\"http://schemas.openxmlformats.org/"
                                    "markup-compatibility/2006\"><w:body>" +
                                    body + "</w:body></" + root + ">");
    return writer.Finish();
}

// Collects the paragraph texts in reading order, so one comparison checks both content and order.
std::vector<std::string> Texts(const std::vector<TDocxParagraph>& paragraphs) {
    std::vector<std::string> texts;
    for (const TDocxParagraph& paragraph : paragraphs)
        texts.push_back(paragraph.Text);
    return texts;
}

TEST(DocxParagraphs, JoinsRunsAndKeepsBreaksAndTabs) {
    const auto paragraphs = ReadDocxParagraphs(Docx(
        "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"840\"/></w:tabs><w:jc w:val=\"center\"/>"
        "<w:rPr><w:sz w:val=\"96\"/><w:color w:val=\"00FF00\"/></w:rPr></w:pPr>"
        "<w:r><w:rPr><w:sz w:val=\"44\"/></w:rPr><w:t>国办</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
        "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:r><w:rPr><w:color w:val=\"ff0000\"/>"
        "<w:sz w:val=\"88\"/></w:rPr><w:t>发</w:t><w:tab/><w:t xml:space=\"preserve\"> a</w:t>"
        "<w:br/><w:t>b</w:t><w:cr/><w:noBreakHyphen/></w:r><w:bookmarkEnd w:id=\"0\"/>"
        "<w:del><w:r><w:delText>删</w:delText></w:r></w:del>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
        "<w:moveFrom><w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p><w:p/>"));
    // The empty <w:p/> still counts as a paragraph, which gives two.
    ASSERT_EQ(paragraphs.size(), 2u);
    // Runs join with nothing between them. w:tab becomes a tab, w:br and w:cr each a line feed,
    // and w:noBreakHyphen a plain hyphen. Proofing marks and bookmarks add nothing, and the
    // deleted text, the PAGE field code and the moved-from run are all left out.
    EXPECT_EQ(paragraphs[0].Text, "国办发\t a\nb\n-");
    EXPECT_EQ(paragraphs[0].Alignment, TParagraphAlignment::Center);
    // 88 is the largest run size; the 96 in the paragraph mark's own run properties is not
    // counted, and the first run's 44 is smaller.
    EXPECT_EQ(paragraphs[0].LargestHalfPoints, 88);
    // The colour comes from a run, not from the paragraph mark's 00FF00, and is upper-cased from
    // ff0000.
    EXPECT_EQ(paragraphs[0].Colour, "FF0000");
    EXPECT_TRUE(IsRedColour(paragraphs[0].Colour));
    EXPECT_EQ(paragraphs[1].Text, "");
    // A paragraph with no w:jc reports Unstated rather than a default alignment.
    EXPECT_EQ(paragraphs[1].Alignment, TParagraphAlignment::Unstated);
}

TEST(DocxParagraphs, ReadsTablesAndATextBoxOnce) {
    // The same text box is placed in both the Choice and the Fallback of one AlternateContent, and
    // it must yield only one paragraph.
    const std::string box = "<w:txbxContent><w:p><w:r><w:t>刊头</w:t></w:r></w:p></w:txbxContent>";
    const auto paragraphs = ReadDocxParagraphs(Docx(
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>甲</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>乙"
        "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>" + box +
        "</w:drawing></mc:Choice><mc:Fallback><w:pict>" + box +
        "</w:pict></mc:Fallback></mc:AlternateContent></w:r><w:r><w:t>后</w:t></w:r></w:p>"
        "<w:sdt><w:sdtContent><w:p><w:r><w:t>丙</w:t></w:r></w:p></w:sdtContent></w:sdt>"));
    // Table cells are read left to right, and content controls (w:sdt) are read through. The text
    // box's paragraph comes before the paragraph that holds it.
    EXPECT_EQ(Texts(paragraphs), (std::vector<std::string>{"甲", "乙", "刊头", "后", "丙"}));
    EXPECT_TRUE(paragraphs[0].InTable);
    // Index 2 is the box's own paragraph. Index 3, the paragraph around the box, is not itself in
    // the box.
    EXPECT_TRUE(paragraphs[2].InTextBox);
    EXPECT_FALSE(paragraphs[3].InTextBox);
    EXPECT_FALSE(paragraphs[4].InTable);
}

TEST(DocxParagraphs, OnlyFallbackIsReadWhenNoChoiceComesFirst) {
    const auto paragraphs = ReadDocxParagraphs(
        Docx("<w:p><w:r><mc:AlternateContent><mc:Fallback><w:txbxContent><w:p><w:r><w:t>旧"
             "</w:t></w:r></w:p></w:txbxContent></mc:Fallback></mc:AlternateContent></w:r></w:p>"));
    // With no Choice the Fallback's box is read. The holding paragraph has no text of its own, so
    // it shows as an empty string after the box's text.
    EXPECT_EQ(Texts(paragraphs), (std::vector<std::string>{"旧", ""}));
}

TEST(DocxParagraphs, KeepsToItsLimits) {
    std::string many;
    // Eleven paragraphs of five ASCII bytes give 55 text bytes and a main part body of 11 × 38 =
    // 418 bytes, so each tight limit below is exceeded.
    for (int i = 0; i < 11; ++i)
        many += "<w:p><w:r><w:t>12345</w:t></w:r></w:p>";
    TDocxLimits limits;
    limits.MaxParagraphs = 10;
    EXPECT_THROW(ReadDocxParagraphs(Docx(many), limits), TFileError);
    // Resetting to defaults between checks leaves only one limit tight at a time, so each throw is
    // owed to that limit alone.
    limits = {};
    limits.MaxTextBytes = 50;
    EXPECT_THROW(ReadDocxParagraphs(Docx(many), limits), TFileError);
    limits = {};
    limits.MaxPartBytes = 100;
    EXPECT_THROW(ReadDocxParagraphs(Docx(many), limits), TFileError);
    limits = {};
    // Under the default limits the same package reads in full.
    EXPECT_EQ(ReadDocxParagraphs(Docx(many), limits).size(), 11u);
}

TEST(DocxParagraphs, RefusesWhatIsNoWordDocument) {
    try {
        ReadDocxParagraphs(Docx("", "w:workbook"));
        FAIL();
    } catch (const TFileError& error) {
        // The message names the main part by the path the relationship resolves to, and the root
        // by its local name without its prefix.
        EXPECT_EQ(std::string(error.what()),
                  "The document is no Word document: its main part word/main.xml holds "
                  "<workbook>, not a document body.");
    }
    // Bytes that are no zip package at all, such as RTF or plain text, are refused as file errors
    // too.
    EXPECT_THROW(ReadDocxParagraphs("{\\rtf1 hello}"), TFileError);
    EXPECT_THROW(ReadDocxParagraphs("plain text"), TFileError);
}

// OpenDocument files are zip packages too: named for what they are, and how
// to make a .docx of them, not "a package without a main part".
TEST(DocxParagraphs, NamesAnOpenDocumentForWhatItIs) {
    const struct {
        const char* MimeType;
        const char* Named;
    } cases[] = {
        {"application/vnd.oasis.opendocument.text", "is an OpenDocument text (.odt)"},
        {"application/vnd.oasis.opendocument.spreadsheet", "is an OpenDocument spreadsheet (.ods)"},
        {"application/vnd.oasis.opendocument.graphics", "is an OpenDocument file"},
        {"", "is an OpenDocument file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MimeType);
        TZipWriter writer(0);
        // The empty case writes no mimetype entry at all; it and an OpenDocument type without its
        // own name both get the general wording.
        if (*c.MimeType) writer.Add("mimetype", c.MimeType);
        writer.Add("content.xml", "<office:document-content/>");
        writer.Add("META-INF/manifest.xml", "<manifest:manifest/>");
        try {
            // Each package has content.xml and a manifest but no Word relationships. It must be
            // refused, and its kind is named from its mimetype.
            ReadDocxParagraphs(writer.Finish());
            FAIL();
        } catch (const TFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The document " + std::string(c.Named) +
                          ", not a Word document: open it in LibreOffice, WPS or Word and save "
                          "it as a Word document (.docx) first.");
        }
    }
}

} // namespace
