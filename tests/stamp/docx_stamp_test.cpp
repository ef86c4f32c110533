// Stamping documents made by different writers: the symbol goes onto the
// first page where it was asked for, and every other entry of the package
// stays as it was stored, byte for byte.
#include "stamp_test_support.h"

#include "file_error.h"
#include "symbol_check.h"

#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace trelvanic::test;

// Namespace URIs the stamped picture's elements must resolve to; Unstamped strips declarations of
// them, and TheDrawingIdIsNewAndTheNamespacesAreDeclared compares parsed element namespaces
// against them.
constexpr char DrawingNs[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr char GraphicNs[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char PictureNs[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// The first section stated in a paragraph (A4, GB/T 9704 margins), the
// second, the body's last, a landscape Letter page with narrow margins.
std::string SectionsDocx() {
    // The first paragraph's section is A4 with official margins, so the stamper must take the page
    // from that paragraph's sectPr and not from the body's last one.
    // TheFirstSectionsPageIsTheOneUsed relies on this: TopRight gives X = (11906 - 1474) * 635
    // minus the symbol width, not a value from the 15840-wide page.
    return SimpleDocx("<w:p><w:r><w:t>第一节</w:t></w:r></w:p><w:p><w:pPr>" + OfficialSection() +
                      "</w:pPr><w:r><w:t>第一节完</w:t></w:r></w:p><w:p><w:r><w:t>第二节</w:t>"
                      "</w:r></w:p>" +
                      Section(15840, 12240, 720, 720, 720, 720));
}

// A document with pictures of its own: an emf Default, media and rIds that
// our names must not clash with, an unrelated part named like ours, data
// descriptors and extra fields in its zip entries (as LibreOffice writes).
std::string BusyDocx() {
    // Centered text closed by the official section, so placement starts from a stated page.
    const std::string body =
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>有图片的文件</w:t></w:r></w:p>" +
        OfficialSection();
    // Ids rId1 and rId7 are numbered and rIdX is not. rIdX is an external hyperlink whose Target
    // is a URL, not a part. NamesOfItsOwnDoNotClashWithTheDocuments expects the new Id rId8, one
    // past the highest numbered Id.
    const std::string relationships =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                    "xmlns=\"") +
        PackageRelNs + "\"><Relationship Id=\"rId1\" Type=\"" + ImageType +
        "\" Target=\"media/image1.emf\"/><Relationship Id=\"rId7\" Type=\"" + ImageType +
        "\" Target=\"media/trelvanic-barcode.emf\"/><Relationship Id=\"rIdX\" Type=\"" + RelNs +
        "/hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/></Relationships>";
    // The emf Default already exists here, so the main test expects [Content_Types].xml to stay
    // byte for byte. image1.emf holds the first 200 bytes of the symbol, so a media part with
    // similar content but another name must not be taken for the new one.
    return Package({{"[Content_Types].xml", ContentTypes("<Default Extension=\"emf\" "
                                                         "ContentType=\"image/x-emf\"/>")},
                    {"_rels/.rels", PackageRelationships()},
                    {"word/document.xml", DocumentXml(body, std::string(" xmlns:r=\"") + RelNs + "\"")},
                    {"word/_rels/document.xml.rels", relationships},
                    {"word/media/image1.emf", TestSymbol().Data.substr(0, 200)},
                    {"word/media/trelvanic-barcode.emf", "not ours"},
                    {"docProps/app.xml", "<Properties/>"}});
}

// One document source for the table-driven tests: a label for SCOPED_TRACE and a function that
// builds the docx bytes anew on each call.
struct Writer {
    const char* Name;
    std::function<std::string()> Make;
};

// Every test that loops over writers runs each of these, so an entry added here extends the
// preservation, file-writing and restamping tests at once.
const Writer Writers[] = {
    {"our docx writer", OwnWriterDocx},
    {"LibreOffice", [] { return Fixture("libreoffice-text.docx"); }},
    {"LibreOffice, a table first", [] { return Fixture("libreoffice-table-first.docx"); }},
    {"several sections", SectionsDocx},
    {"pictures and names of its own", BusyDocx},
};

// Shorthand that returns only the package bytes. The position defaults to TStampPosition's own
// defaults and the symbol to TestSymbol(), so callers give the position before the symbol.
std::string Stamp(const std::string& docx, const TStampPosition& position = {},
                  const TDocumentPicture& symbol = TestSymbol()) {
    return StampDocx(docx, symbol, position).Docx;
}

// Finds the symbol's media part by difference: the first entry of after that is absent from before
// and has /media/ in its path. The pointer points into after.Entries and is valid only while after
// lives; nullptr means there is no new media part.
const ZipEntry* NewMedia(const ZipPackage& before, const ZipPackage& after) {
    for (const ZipEntry& entry : after.Entries)
        if (!before.Find(entry.Name) && entry.Name.find("/media/") != std::string::npos)
            return &entry;
    return nullptr;
}

// The stamped part without our run and the declarations added to its root.
std::string Unstamped(std::string stamped, const std::string& original) {
    // Searches from the start, so the first anchored drawing run counts as ours; the end tag is
    // looked for only after it.
    const size_t run = stamped.find("<w:r><w:drawing><wp:anchor");
    const size_t runEnd = stamped.find("</w:drawing></w:r>", run);
    // A sentinel string makes the caller's equality check fail with a readable value instead of
    // erasing from npos.
    if (run == std::string::npos || runEnd == std::string::npos) return "no run of ours";
    // 18 is the length of </w:drawing></w:r>, so the erase covers the run through its closing
    // tags.
    stamped.erase(run, runEnd + 18 - run);
    // Each declaration is removed only if the original lacked it, and only its first occurrence,
    // so a namespace the document already declared is kept and the result can equal the original
    // exactly.
    for (const std::string& declaration :
         {std::string(" xmlns:a=\"") + GraphicNs + "\"", std::string(" xmlns:pic=\"") + PictureNs + "\"",
          std::string(" xmlns:wp=\"") + DrawingNs + "\"", std::string(" xmlns:r=\"") + RelNs + "\""}) {
        const size_t at = stamped.find(declaration);
        if (original.find(declaration) == std::string::npos && at != std::string::npos)
            stamped.erase(at, declaration.size());
    }
    return stamped;
}

// For each writer: stamp at the default position, then check the entry order, the stored form of
// untouched entries, that the document part differs only by our run and declarations, and that the
// relationship and content type agree.
TEST(DocxStamp, EveryOtherEntryStaysAsStoredAndTheSymbolIsAdded) {
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.Name);
        const std::string input = writer.Make();
        ASSERT_FALSE(input.empty());
        const ZipPackage before = ReadZip(input);
        ASSERT_EQ(before.Error, "");
        const TStampResult result = StampDocx(input, TestSymbol(), {});
        const ZipPackage after = ReadZip(result.Docx);
        ASSERT_EQ(after.Error, "");
        // None of the inputs carries an earlier symbol, so nothing is reported as replaced.
        EXPECT_FALSE(result.Replaced);

        // The same entries in the same order, then the new picture part (and
        // the relationships part of a document that had none).
        const ZipEntry* media = NewMedia(before, after);
        ASSERT_NE(media, nullptr);
        // The new media part must be the last entry; it is dropped from the names before they are
        // compared.
        EXPECT_EQ(after.Entries.back().Name, media->Name);
        std::vector<std::string> names = after.Names();
        names.pop_back();
        // A document without a relationships part gets one, placed just before the media part, so
        // it is removed too. What remains must equal the original names in their original order.
        if (!before.Find("word/_rels/document.xml.rels")) {
            EXPECT_EQ(names.back(), "word/_rels/document.xml.rels");
            names.pop_back();
        }
        EXPECT_EQ(names, before.Names());
        // The media part holds the symbol's data unchanged.
        EXPECT_EQ(media->Content, TestSymbol().Data);

        // These are the only parts allowed to change; every other entry is compared field by
        // field.
        const std::set<std::string> changed = {"word/document.xml", "word/_rels/document.xml.rels",
                                               "[Content_Types].xml"};
        for (const ZipEntry& old : before.Entries) {
            SCOPED_TRACE(old.Name);
            const ZipEntry* now = after.Find(old.Name);
            ASSERT_NE(now, nullptr);
            // Changed parts must still exist, as asserted just above, but their contents are
            // judged further down.
            if (changed.count(old.Name)) continue;
            // Raw compares the stored, possibly compressed bytes. The fields after it cover the
            // header: CRC, method, time, sizes, creator system, external attributes and extra
            // fields. So an entry that was recompressed or given a new time fails even when its
            // content is equal.
            EXPECT_EQ(now->Raw, old.Raw);
            EXPECT_EQ(now->Content, old.Content);
            EXPECT_EQ(now->Crc, old.Crc);
            EXPECT_EQ(now->Method, old.Method);
            EXPECT_EQ(now->Time, old.Time);
            EXPECT_EQ(now->Size, old.Size);
            EXPECT_EQ(now->PackedSize, old.PackedSize);
            EXPECT_EQ(now->System, old.System);
            EXPECT_EQ(now->ExternalAttributes, old.ExternalAttributes);
            EXPECT_EQ(now->Extras, old.Extras);
        }

        // The document part: the text as it was, our run added.
        const std::string document = after.Content("word/document.xml");
        // Removing our run and the added declarations must give back the original part exactly, so
        // its text, attributes and whitespace are untouched.
        EXPECT_EQ(Unstamped(document, before.Content("word/document.xml")),
                  before.Content("word/document.xml"));
        // Exactly one named symbol, one wrapNone, and one more behindDoc="0" than before: the
        // symbol floats in front of the text without wrapping, and earlier drawings stay as they
        // were.
        EXPECT_EQ(Count(document, "name=\"Trelvanic document barcode\""), 1u);
        EXPECT_EQ(Count(document, "<wp:wrapNone/>"), 1u);
        EXPECT_EQ(Count(document, "behindDoc=\"0\""), Count(before.Content("word/document.xml"), "behindDoc=\"0\"") + 1);
        // AnchorOffsets parses the anchor's position; here it only has to succeed.
        EXPECT_TRUE(AnchorOffsets(document));

        // Its relationship: new, unique, to the new part.
        const std::string relationships = after.Content("word/_rels/document.xml.rels");
        // Relationship targets are relative to word/, so word/media/x.emf is matched as
        // media/x.emf.
        const std::string target = media->Name.substr(std::string("word/").size());
        // The groups are Id, Type and Target of self-closing relationships with attributes in that
        // order. It is static, so it is built once for all writers.
        static const std::regex ours("<Relationship Id=\"([^\"]+)\" Type=\"([^\"]+)\" Target=\"" + std::string("([^\"]+)") + "\"/>");
        std::string id;
        std::set<std::string> ids;
        for (std::sregex_iterator it(relationships.begin(), relationships.end(), ours), end; it != end; ++it) {
            // insert reports false for an Id already seen, which flags a duplicate.
            EXPECT_TRUE(ids.insert((*it)[1]).second) << "the Id " << (*it)[1] << " twice";
            if ((*it)[3] == target) {
                EXPECT_EQ((*it)[2], ImageType);
                id = (*it)[1];
            }
        }
        // With no relationship to the new part, the dump of the relationships part shows what was
        // written.
        ASSERT_FALSE(id.empty()) << relationships;
        // The drawing refers to that Id exactly once.
        EXPECT_EQ(Count(document, "r:embed=\"" + id + "\""), 1u);
        const std::string types = after.Content("[Content_Types].xml");
        // There is a single emf Default whether or not the document had one. Where it had one, the
        // content types part is kept byte for byte.
        EXPECT_EQ(Count(types, "Extension=\"emf\""), 1u) << types;
        if (before.Content("[Content_Types].xml").find("Extension=\"emf\"") != std::string::npos) {
            EXPECT_EQ(after.Find("[Content_Types].xml")->Raw, before.Find("[Content_Types].xml")->Raw);
        }
    }
}

// A large document is written from its own bytes and the parts made, never
// joined in memory first: the file holds the package StampDocx makes.
TEST(DocxStamp, WrittenToAFileItIsThePackageStampDocxMakes) {
    // One temporary directory serves all writers; the same file name is written over on each pass.
    const QTemporaryDir dir;
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.Name);
        const std::string input = writer.Make();
        const std::filesystem::path path = dir.filePath("stamped.docx").toStdString();
        const TStampResult written = StampDocxTo(path, input, TestSymbol(), {});
        // Written to a file, the result carries no package bytes.
        EXPECT_TRUE(written.Docx.empty());
        const ZipPackage file = ReadZip(ReadBytes(path.string()));
        // The in-memory package is the reference: entry order, stored bytes, contents and CRCs
        // must all match.
        const ZipPackage made = ReadZip(StampDocx(input, TestSymbol(), {}).Docx);
        ASSERT_EQ(file.Error, "");
        ASSERT_EQ(file.Names(), made.Names());
        for (size_t i = 0; i < file.Entries.size(); ++i) {
            SCOPED_TRACE(file.Entries[i].Name);
            EXPECT_EQ(file.Entries[i].Raw, made.Entries[i].Raw);
            EXPECT_EQ(file.Entries[i].Content, made.Entries[i].Content);
            EXPECT_EQ(file.Entries[i].Crc, made.Entries[i].Crc);
        }
    }
}

TEST(DocxStamp, NamesOfItsOwnDoNotClashWithTheDocuments) {
    // BusyDocx already has trelvanic-barcode.emf and rId1, rId7 and rIdX. The unrelated part keeps
    // its content, and ours gets the -2 suffix and the Id rId8.
    const ZipPackage after = ReadZip(Stamp(BusyDocx()));
    ASSERT_EQ(after.Error, "");
    EXPECT_EQ(after.Content("word/media/trelvanic-barcode.emf"), "not ours");
    EXPECT_EQ(after.Content("word/media/trelvanic-barcode-2.emf"), TestSymbol().Data);
    const std::string relationships = after.Content("word/_rels/document.xml.rels");
    EXPECT_NE(relationships.find("<Relationship Id=\"rId8\" Type=\"" + std::string(ImageType) +
                                 "\" Target=\"media/trelvanic-barcode-2.emf\"/>"),
              std::string::npos)
        << relationships;
    // The old ones stay.
    EXPECT_NE(relationships.find("Id=\"rId7\""), std::string::npos);
    EXPECT_NE(relationships.find("Id=\"rIdX\""), std::string::npos);

    // Nor a name that a relationship points at, though the part is missing.
    const std::string dangling = Package(
        {{"[Content_Types].xml", ContentTypes()},
         {"_rels/.rels", PackageRelationships()},
         {"word/document.xml", DocumentXml("<w:p/>")},
         {"word/_rels/document.xml.rels", std::string("<Relationships xmlns=\"") + PackageRelNs +
                                              "\"><Relationship Id=\"rId1\" Type=\"" + ImageType +
                                              "\" Target=\"media/trelvanic-barcode.emf\"/></Relationships>"}});
    // The relationship alone reserves the name, so the symbol again goes to the -2 name.
    const ZipPackage stamped = ReadZip(Stamp(dangling));
    EXPECT_EQ(stamped.Content("word/media/trelvanic-barcode-2.emf"), TestSymbol().Data);
    // Stamping the stamped package once more keeps the entry count, because a second stamp
    // replaces the symbol instead of adding another part.
    EXPECT_EQ(ReadZip(Stamp(stamped.Entries.empty() ? "" : Stamp(dangling))).Entries.size(), stamped.Entries.size());

    // Nor a relationship Id that the text refers to without a relationship.
    const std::string referred = ReadZip(Stamp(SimpleDocx(
        std::string("<w:p><w:hyperlink xmlns:r=\"") + RelNs + "\" r:id=\"rId1\"/></w:p>")))
                                     .Content("word/_rels/document.xml.rels");
    // The hyperlink's r:id rId1 has no relationship, yet the new Id skips it and becomes rId2.
    EXPECT_NE(referred.find("Id=\"rId2\""), std::string::npos) << referred;
}

TEST(DocxStamp, TheDrawingIdIsNewAndTheNamespacesAreDeclared) {
    // Our own writer's document already has a picture with docPr id 1.
    const ZipPackage after = ReadZip(Stamp(OwnWriterDocx()));
    const std::string document = after.Content("word/document.xml");
    // The existing picture has docPr id 1, so the symbol's must be 2.
    EXPECT_NE(document.find("<wp:docPr id=\"2\" name=\"Trelvanic document barcode\""), std::string::npos);

    // A root with "a" bound elsewhere, and no wp, pic or r: each resolves
    // to its namespace where the picture uses it.
    const std::string docx = SimpleDocx("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    std::string odd = ReadZip(docx).Content("word/document.xml");
    // 12 is the length of "<w:document ", so the start tag gains a binding of a to an unrelated
    // URN and keeps its other attributes.
    odd.replace(odd.find("<w:document "), 12, "<w:document xmlns:a=\"urn:not-drawing\" ");
    const std::string stamped = ReadZip(Stamp(Package({{"[Content_Types].xml", ContentTypes()},
                                                       {"_rels/.rels", PackageRelationships()},
                                                       {"word/document.xml", odd}})))
                                    .Content("word/document.xml");
    // A namespace-aware reader checks resolution rather than prefixes. found maps each element's
    // local name to the namespace of its last occurrence.
    QXmlStreamReader xml(QByteArray::fromStdString(stamped));
    std::map<QString, QString> found;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        found[xml.name().toString()] = xml.namespaceUri().toString();
        if (xml.name() == u"blip") {
            // The package had no relationships part, so the symbol's relationship is the first,
            // rId1.
            EXPECT_EQ(xml.attributes().value(QString(RelNs), "embed").toString(), "rId1");
        }
    }
    // The stamped part must parse completely.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(found["anchor"], DrawingNs);
    EXPECT_EQ(found["graphic"], GraphicNs);
    EXPECT_EQ(found["pic"], PictureNs);
    EXPECT_EQ(found["drawing"], WordNs);
    // Since a is taken, the drawing namespace is declared under the next free prefix, a1.
    EXPECT_NE(stamped.find("xmlns:a1=\"" + std::string(GraphicNs) + "\""), std::string::npos);

    // A document in the default namespace gets unprefixed Word elements.
    std::string plain = DocumentXml("<w:p/>");
    // Drops every w: prefix, then turns the w declaration into the default namespace.
    plain = std::regex_replace(plain, std::regex("w:"), "");
    plain = std::regex_replace(plain, std::regex("xmlns:w="), "xmlns=");
    const std::string stampedPlain = ReadZip(Stamp(Package({{"[Content_Types].xml", ContentTypes()},
                                                            {"_rels/.rels", PackageRelationships()},
                                                            {"word/document.xml", plain}})))
                                         .Content("word/document.xml");
    // Word elements follow the document's unprefixed form, while the anchor keeps the wp prefix.
    EXPECT_NE(stampedPlain.find("<body><p><r><drawing><wp:anchor"), std::string::npos) << stampedPlain;
}

TEST(DocxStamp, TheSymbolGoesIntoTheFirstParagraphOfTheBody) {
    // A table first: the first paragraph after it, which is on the first
    // page (LibreOffice takes a position from "page" in a cell as from the cell).
    const TStampResult short_ = StampDocx(Fixture("libreoffice-table-first.docx"), TestSymbol(), {});
    EXPECT_TRUE(short_.Placement.Warnings.empty());
    const std::string table = ReadZip(short_.Docx).Content("word/document.xml");
    const size_t drawing = table.find("<w:drawing>");
    // The drawing comes after the table's end.
    EXPECT_LT(table.find("</w:tbl><w:p>"), drawing);
    // 8 is the length of </w:tbl>, so the next paragraph starts right at the table's end; the
    // drawing must come before that paragraph closes.
    EXPECT_EQ(table.find("<w:p>", table.find("</w:tbl>") + 1), table.find("</w:tbl>") + 8);
    EXPECT_LT(drawing, table.find("</w:p>", table.find("</w:tbl>")));

    // A table that may fill the page, or one that a page break ends: its
    // first cell, with a warning. (A page break in the paragraph after a
    // table comes after the symbol's anchor at the paragraph's start.)
    const std::string cell = "<w:tc><w:p><w:r><w:t>格</w:t></w:r></w:p></w:tc>";
    std::string rows;
    // 26 single-cell rows make a table long enough to count as one that may fill the page.
    for (int i = 0; i < 26; ++i)
        rows += "<w:tr>" + cell + "</w:tr>";
    // Three bodies, each expected to put the symbol in the table's first cell with one warning: a
    // long table, a table with a rendered page break in its second row, and a short table followed
    // by a paragraph that breaks the page.
    for (const std::string& body :
         {"<w:tbl>" + rows + "</w:tbl><w:p><w:r><w:t>x</w:t></w:r></w:p>",
          // Where Word last broke the page: in the table.
          "<w:tbl><w:tr>" + cell + "</w:tr><w:tr><w:tc><w:p><w:r><w:lastRenderedPageBreak/><w:t>格"
          "</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>",
          "<w:tbl><w:tr>" + cell + "</w:tr></w:tbl><w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p>"}) {
        // The last 60 characters tell the three cases apart in failures.
        SCOPED_TRACE(body.substr(body.size() - 60));
        const TStampResult long_ = StampDocx(SimpleDocx(body), TestSymbol(), {});
        ASSERT_EQ(long_.Placement.Warnings.size(), 1u);
        EXPECT_NE(long_.Placement.Warnings[0].find("anchored in its first cell"), std::string::npos);
        EXPECT_NE(ReadZip(long_.Docx).Content("word/document.xml").find("<w:tc><w:p><w:r><w:drawing>"),
                  std::string::npos);
    }

    // An empty first paragraph, and none at all.
    EXPECT_NE(ReadZip(Stamp(SimpleDocx("<w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p>")))
                  .Content("word/document.xml")
                  .find("<w:body><w:p><w:r><w:drawing>"),
              std::string::npos);
    // The empty first paragraph above still takes the symbol. A body with only a section gets a
    // new paragraph for it, just ahead of the sectPr.
    const std::string none = ReadZip(Stamp(SimpleDocx(OfficialSection()))).Content("word/document.xml");
    EXPECT_NE(none.find("<w:body><w:p><w:r><w:drawing>"), std::string::npos) << none;
    EXPECT_NE(none.find("</w:r></w:p><w:sectPr>"), std::string::npos) << none;

    // Behind the paragraph's properties, in front of its text.
    const std::string properties =
        ReadZip(Stamp(SimpleDocx("<w:p w:rsidR=\"1\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>")))
            .Content("word/document.xml");
    // The run goes after pPr and before the first text run, and the paragraph's own attributes
    // stay.
    EXPECT_NE(properties.find("<w:p w:rsidR=\"1\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing>"),
              std::string::npos);
}

TEST(DocxStamp, CornersAndOffsetsPlaceTheSymbolToTheEmu) {
    const std::string docx = SimpleDocx("<w:p><w:r><w:t>x</w:t></w:r></w:p>" + OfficialSection());
    // Twips times 635 gives EMU. The page is 11906 by 16838 twips, and the official margins are
    // 2098 top, 1984 bottom, 1587 left and 1474 right.
    const int64_t page = 11906 * 635, height = 16838 * 635;
    const int64_t top = 2098 * 635, bottom = 1984 * 635, left = 1587 * 635, right = 1474 * 635;
    const int64_t w = TestSymbol().WidthEmu, h = TestSymbol().HeightEmu;
    struct Case {
        TStampPosition Position;
        int64_t X, Y;
    };
    // Without offsets, X sits at the side margin and Y centers the symbol in the top or bottom
    // margin, e.g. TopLeft Y = (top - h) / 2. Offsets in mm times 36000 give EMU from the page
    // edge: 12.5 mm is 450000 and 7.25 mm is 261000, taken from the right or bottom for those
    // corners. Offsets of 0, 0 put BottomRight flush in the corner, and a lone X offset of 28 mm
    // keeps the default centered Y.
    const Case cases[] = {
        {{TStampCorner::TopLeft, {}, {}}, left, (top - h) / 2},
        {{TStampCorner::TopRight, {}, {}}, page - right - w, (top - h) / 2},
        {{TStampCorner::BottomLeft, {}, {}}, left, height - (bottom - h) / 2 - h},
        {{TStampCorner::BottomRight, {}, {}}, page - right - w, height - (bottom - h) / 2 - h},
        {{TStampCorner::TopLeft, 12.5, 7.25}, 450000, 261000},
        {{TStampCorner::TopRight, 12.5, 7.25}, page - 450000 - w, 261000},
        {{TStampCorner::BottomLeft, 12.5, 7.25}, 450000, height - 261000 - h},
        {{TStampCorner::BottomRight, 0, 0}, page - w, height - h},
        {{TStampCorner::TopLeft, 28, {}}, 28 * 36000, (top - h) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Position.Corner));
        const TStampResult result = StampDocx(docx, TestSymbol(), c.Position);
        EXPECT_EQ(result.Placement.X, c.X);
        EXPECT_EQ(result.Placement.Y, c.Y);
        EXPECT_TRUE(result.Placement.Warnings.empty());
        // The written anchor carries the same offsets as the reported placement.
        EXPECT_EQ(AnchorOffsets(ReadZip(result.Docx).Content("word/document.xml")),
                  std::make_pair(c.X, c.Y));
    }
}

TEST(DocxStamp, TheFirstSectionsPageIsTheOneUsed) {
    const TStampResult result = StampDocx(SectionsDocx(), TestSymbol(), {TStampCorner::TopRight, {}, {}});
    // The 1474-twip right margin comes from the first paragraph's A4 section, not from the
    // landscape Letter page of the last section.
    EXPECT_EQ(result.Placement.X, (11906 - 1474) * 635 - TestSymbol().WidthEmu);
    // Without a page stated: A4 with the margins of GB/T 9704.
    const TStampResult bare = StampDocx(SimpleDocx("<w:p/>"), TestSymbol(), {TStampCorner::TopRight, {}, {}});
    // With no section, the page is 210 mm wide with a 26 mm right margin and a 37 mm top margin: X
    // = 184 * 36000 - w, and Y centers the symbol in the 37 mm.
    EXPECT_EQ(bare.Placement.X, (210 - 26) * 36000 - TestSymbol().WidthEmu);
    EXPECT_EQ(bare.Placement.Y, (37 * 36000 - TestSymbol().HeightEmu) / 2);
}

TEST(DocxStamp, ASymbolThatDoesNotFitInTheMarginIsStampedWithAWarning) {
    // LibreOffice's page from HTML has a top margin of 10 mm.
    TDocumentPicture tall = TestSymbol();
    // 12 mm tall, taller than the fixture's 10 mm top margin.
    tall.HeightEmu = 12 * 36000;
    const TStampResult result = StampDocx(Fixture("libreoffice-text.docx"), tall, {});
    ASSERT_EQ(result.Placement.Warnings.size(), 1u);
    EXPECT_NE(result.Placement.Warnings[0].find("does not fit in the top margin (10.0 mm)"), std::string::npos)
        << result.Placement.Warnings[0];
    // The symbol is still stamped, pushed to the top edge of the page, Y = 0.
    EXPECT_EQ(result.Placement.Y, 0);
    EXPECT_EQ(Count(ReadZip(result.Docx).Content("word/document.xml"), "Trelvanic document barcode"), 1u);

    // An X offset of 200 mm from the right edge leaves no room for the symbol on this page, which
    // is reported as a warning.
    const TStampResult off = StampDocx(Fixture("libreoffice-text.docx"), TestSymbol(), {TStampCorner::TopRight, 200, 1});
    ASSERT_FALSE(off.Placement.Warnings.empty());
    EXPECT_NE(off.Placement.Warnings[0].find("runs past the edge of the page"), std::string::npos);
}

TEST(DocxStamp, StampingAgainReplacesTheSymbol) {
    TDocumentFields fields;
    fields.BarcodeNumber = "2026-STAMP-02";
    // A second symbol from a record with a different barcode number, so its bytes differ from
    // TestSymbol's.
    const TDocumentPicture second = StampSymbol(BuildDocumentRecord(fields));
    const TStampPosition there{TStampCorner::BottomRight, 10, 10};
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.Name);
        const std::string input = writer.Make();
        // Stamped first with the default symbol and position, then with the second symbol at
        // BottomRight 10, 10.
        const TStampResult again = StampDocx(Stamp(input), second, there);
        EXPECT_TRUE(again.Replaced);
        const ZipPackage twice = ReadZip(again.Docx);
        // The reference is the input stamped once with the second symbol and position. Parts are
        // compared by content, so their stored form may differ.
        const ZipPackage once = ReadZip(Stamp(input, there, second));
        // As if stamped once: the same parts in the same order, the same bytes.
        ASSERT_EQ(twice.Names(), once.Names());
        for (const ZipEntry& entry : once.Entries)
            EXPECT_EQ(twice.Content(entry.Name), entry.Content) << entry.Name;
        EXPECT_EQ(Count(twice.Content("word/document.xml"), "Trelvanic document barcode"), 1u);
    }
}

TEST(DocxStamp, AnEarlierSymbolRenamedByAWordProcessorIsReplacedToo) {
    // As Word saves a stamped document: its own part and relationship names.
    const std::string run =
        "<w:r><w:drawing><wp:anchor><wp:docPr id=\"9\" name=\"Trelvanic document barcode\"/>"
        "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rId5\"/></pic:blipFill>"
        "</pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    // Binds every prefix the run uses, so the document part is well-formed.
    const std::string root = std::string(" xmlns:r=\"") + RelNs + "\" xmlns:wp=\"" + DrawingNs +
                             "\" xmlns:a=\"" + GraphicNs + "\" xmlns:pic=\"" + PictureNs + "\"";
    // rId5 belongs to the old symbol and rId6 to another picture; the new Id is expected as rId7.
    const std::string relationships =
        std::string("<Relationships xmlns=\"") + PackageRelNs + "\"><Relationship Id=\"rId5\" Type=\"" +
        ImageType + "\" Target=\"media/image3.emf\"/><Relationship Id=\"rId6\" Type=\"" + ImageType +
        "\" Target=\"media/image4.png\"/></Relationships>";
    const std::string docx = Package(
        {{"[Content_Types].xml", ContentTypes("<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>")},
         {"_rels/.rels", PackageRelationships()},
         {"word/document.xml", DocumentXml("<w:p><w:r><w:t>a</w:t></w:r>" + run + "</w:p><w:p>" +
                                               "<w:r><w:t>b</w:t></w:r></w:p>",
                                           root)},
         {"word/_rels/document.xml.rels", relationships},
         {"word/media/image3.emf", "old"},
         {"word/media/image4.png", "png"}});
    const TStampResult result = StampDocx(docx, TestSymbol(), {});
    EXPECT_TRUE(result.Replaced);
    const ZipPackage after = ReadZip(result.Docx);
    const std::string document = after.Content("word/document.xml");
    EXPECT_EQ(Count(document, "Trelvanic document barcode"), 1u);
    // The old run's Id is gone from the document while the text before it stays; in the
    // relationships, rId5 goes and rId6 stays.
    EXPECT_EQ(document.find("rId5"), std::string::npos);
    EXPECT_NE(document.find("<w:r><w:t>a</w:t></w:r></w:p>"), std::string::npos);
    const std::string rels = after.Content("word/_rels/document.xml.rels");
    EXPECT_EQ(rels.find("rId5"), std::string::npos) << rels;
    EXPECT_NE(rels.find("rId6"), std::string::npos);
    EXPECT_NE(rels.find("Id=\"rId7\""), std::string::npos);
    // Not a part of ours by its name: left, unreferenced, as Word would tolerate.
    EXPECT_EQ(after.Content("word/media/image3.emf"), "old");

    // A relationship that something else still uses stays.
    const std::string sharedDocx = Package(
        {{"[Content_Types].xml", ContentTypes()},
         {"_rels/.rels", PackageRelationships()},
         {"word/document.xml",
          DocumentXml("<w:p>" + run + "<w:r><w:drawing><a:blip r:embed=\"rId5\"/></w:drawing></w:r></w:p>", root)},
         {"word/_rels/document.xml.rels", relationships}});
    // Here another drawing still embeds rId5, so removing the old symbol keeps that relationship.
    const std::string keptRels = ReadZip(Stamp(sharedDocx)).Content("word/_rels/document.xml.rels");
    EXPECT_NE(keptRels.find("rId5"), std::string::npos);
}

// ---- Documents from outside.

std::string Refusal(const std::string& docx, const TStampLimits& limits = {}) {
    // Maps the outcome to a string: a TFileError's message, any other exception prefixed so its
    // type shows in failures, or "stamped" when nothing was thrown.
    try {
        StampDocx(docx, TestSymbol(), {}, limits);
    } catch (const TFileError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("not a TFileError: ") + error.what();
    }
    return "stamped";
}

// A package whose directory lists one entry's data many times over.
std::string OverlappingEntries() {
    // 4000 pseudo-random bytes from a fixed seed, so big.bin is large and the same on every run.
    std::string random(4000, '\0');
    uint32_t state = 1;
    for (char& c : random)
        c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    std::string zip = Package({{"[Content_Types].xml", ContentTypes()},
                               {"_rels/.rels", PackageRelationships()},
                               {"word/document.xml", DocumentXml("<w:p/>")},
                               {"big.bin", random}});
    // The end-of-central-directory record, found by its signature from the end; the last central
    // directory record comes before it.
    const size_t end = zip.rfind("PK\x05\x06");
    // Reads a little-endian 32-bit field, as zip stores them.
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1]) << 8 |
                                     static_cast<uint8_t>(zip[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(zip[at + 3])) << 24);
    };
    // The size of the central directory, at offset 12 of the end record.
    const uint32_t directory = u32(end + 16), size = u32(end + 12);
    const size_t last = zip.rfind("PK\x01\x02", end);
    std::string entry = zip.substr(last, end - last);
    std::string more;
    // Five copies of the last directory record with the last byte of the name changed, so the
    // names differ but every copy points at the same local entry and data.
    for (int i = 0; i < 5; ++i) {
        std::string copy = entry;
        copy[copy.size() - 1] = static_cast<char>('a' + i); // "big.bia", ...
        more += copy;
    }
    std::string tail = zip.substr(end);
    const auto put16 = [&](size_t at, uint32_t v) {
        tail[at] = static_cast<char>(v & 0xFF);
        tail[at + 1] = static_cast<char>(v >> 8);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    // The entry count is raised by five in both count fields, and the directory size grows by the
    // copies' length, so the end record agrees with the longer directory.
    const uint32_t count = static_cast<uint8_t>(tail[10]) + 5u;
    put16(8, count);
    put16(10, count);
    put32(12, size + static_cast<uint32_t>(more.size()));
    (void)directory;
    // The original entries and directory, then the copies, then the patched end record.
    return zip.substr(0, end) + more + tail;
}

TEST(DocxStamp, DocumentsThatCannotBeStampedAreRefusedWithAMessage) {
    const std::string good = SimpleDocx("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    // Each byte of the ASCII XML is followed by a zero byte, behind the two leading bytes, which
    // gives the part in UTF-16.
    std::string utf16Document = "\xFF\xFE";
    for (const char c : DocumentXml("<w:p/>")) {
        utf16Document += c;
        utf16Document += '\0';
    }
    // The same part with the Word namespace swapped for the Strict one.
    const std::string strict =
        std::regex_replace(DocumentXml("<w:p/>"), std::regex(WordNs), "http://purl.oclc.org/ooxml/wordprocessingml/main");
    // A package whose root relationship points to a workbook instead of a document.
    const std::string workbook = Package(
        {{"[Content_Types].xml", ContentTypes()},
         {"_rels/.rels", PackageRelationships("xl/workbook.xml")},
         {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}});
    const struct {
        const char* What;
        std::string Bytes;
        const char* Said;
    } cases[] = {
        {"nothing", "", "is not a Word document (.docx): it is not a zip package"},
        {"text", "关于年度归档的通知", "is not a Word document (.docx): it is not a zip package"},
        {"an old .doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
         "is an old Word document (.doc) or a document protected by a password"},
        {"RTF", "{\\rtf1\\ansi hello}", "is an RTF document"},
        {"PDF", "%PDF-1.7\n", "is a PDF file"},
        {"a broken zip", "PK\x03\x04 and nothing more", "is damaged"},
        {"a zip cut short", good.substr(0, good.size() / 2), "is damaged"},
        {"no document part", Package({{"[Content_Types].xml", ContentTypes()}, {"a.txt", "a"}}),
         "is not a Word document: the package has no main document part"},
        {"a missing main part", Package({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", PackageRelationships()}}),
         "is damaged: its main document part word/document.xml is missing"},
        {"a workbook", workbook, "is an Excel workbook, not a Word document"},
        {"no content types", Package({{"_rels/.rels", PackageRelationships()}, {"word/document.xml", DocumentXml("<w:p/>")}}),
         "has no content types"},
        {"a document type", Package({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", PackageRelationships()},
                      {"word/document.xml", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>"}}),
         "declares a document type"},
        {"XML that is not well-formed", Package({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", PackageRelationships()},
                                                 {"word/document.xml", "<w:document><w:body>"}}),
         "is not well-formed XML"},
        {"UTF-16", Package({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", PackageRelationships()},
                            {"word/document.xml", utf16Document}}),
         "is written in UTF-16"},
        {"Strict Open XML", Package({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", PackageRelationships()},
                                     {"word/document.xml", strict}}),
         "is saved as Strict Open XML"},
        {"no body", Package({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", PackageRelationships()},
                             {"word/document.xml", std::string("<w:document xmlns:w=\"") + WordNs + "\"/>"}}),
         "has no body"},
        {"overlapping entries", OverlappingEntries(), "its zip directory overlap"},
        {"an OpenDocument text", Package({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                          {"content.xml", "<office:document-content/>"}}),
         "is an OpenDocument text (.odt), not a Word document: open it in LibreOffice, WPS or "
         "Word and save it as a Word document (.docx) first."},
    };
    // Each message must begin with "The document " and contain the expected phrase.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string message = Refusal(c.Bytes);
        EXPECT_TRUE(message.starts_with("The document ")) << message;
        EXPECT_NE(message.find(c.Said), std::string::npos) << message;
    }
    // A file limit of 100 bytes refuses the whole package with an exact message; a part limit of
    // 100 refuses a part that unpacks to more than that.
    EXPECT_EQ(Refusal(good, {.MaxFileBytes = 100, .MaxPartBytes = 1 << 20}),
              "The document is larger than the limit of 100 bytes.");
    EXPECT_NE(Refusal(good, {.MaxFileBytes = 1 << 20, .MaxPartBytes = 100}).find("is larger than the limit of 100 bytes unpacked"),
              std::string::npos);
}

TEST(DocxStamp, ASymbolThatDoesNotReadBackIsNotMade) {
    // A reader that always fails makes StampSymbol reject the symbol it drew.
    const auto misread = [](const TMonoRaster&, std::string_view) {
        throw TSymbolMisread("read as something else");
    };
    EXPECT_THROW(StampSymbol(TestRecord(), {}, misread), TSymbolMisread);
    // 3000 characters are more than the symbol can hold.
    EXPECT_THROW(StampSymbol(std::string(3000, 'x')), TTextTooBig);
}

} // namespace
