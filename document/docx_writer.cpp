/*
 * Packs a TDocumentModel into a .docx zip. WriteDocx adds the content types, the package
 * relationships, word/document.xml built paragraph by paragraph, the document's relationships and
 * one media part per picture. A picture's position in Pictures() ties these together: ImageName
 * and ImageRelation derive the media file name and the relationship Id from it, and the drawing
 * markup and the relationship part call them with the same index, so each r:embed names its own
 * media part.
 */
#include "docx_writer.h"

#include "exception.h"
#include "ooxml_names.h"
#include "picture_drawing.h"
#include "unicode_text.h"
#include "xml_writer.h"
#include "zip_writer.h"

#include <ctime>
#include <utility>
#include <vector>

namespace {

using ooxml::DrawingNs;
using ooxml::GraphicNs;
using ooxml::PictureNs;
using ooxml::WordNs;

// East Asian text needs a CJK font named for it, or some word processors fall
// back to a Latin font without the glyphs. SimSun is the usual one, and
// LibreOffice substitutes an installed CJK font for it.
constexpr std::string_view kEastAsianFont = "SimSun";

// XML 1.0 allows TAB, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD and the planes
// above; anything else would make the package unreadable, so it is dropped.
std::u16string XmlSafe(std::u16string_view text) {
    std::u16string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is kept as a pair, e.g. D83D DE00 for U+1F600. A
        // surrogate without its partner fails the ranges below and is dropped, as are U+0001,
        // U+FFFE and U+FFFF.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            safe += c;
            safe += text[++i];
            continue;
        }
        const bool legal = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                           (c >= 0xE000 && c <= 0xFFFD);
        if (legal) safe += c;
    }
    return safe;
}

// Index 0 of a PNG gives image1.png; the extension is what [Content_Types].xml maps to a content
// type.
std::string ImageName(size_t index, const TDocumentPicture& picture) {
    return "image" + std::to_string(index + 1) +
           (picture.Kind == TPictureKind::Emf ? ".emf" : ".png");
}
// Index 0 gives rIdImage1, the Id that DocumentRelationsXml declares and the drawing's blip
// embeds.
std::string ImageRelation(size_t index) {
    return "rIdImage" + std::to_string(index + 1);
}

// Every run, a picture's too, carries the East Asian font and language. Bold sets both w:b and
// w:bCs, the latter for complex-script text.
void WriteRunProperties(TXmlWriter& xml, bool bold) {
    xml.Start("w:rPr");
    xml.Empty("w:rFonts", {{"w:eastAsia", kEastAsianFont}, {"w:hint", "eastAsia"}});
    if (bold) {
        xml.Empty("w:b");
        xml.Empty("w:bCs");
    }
    xml.Empty("w:lang", {{"w:eastAsia", "zh-CN"}});
    xml.End();
}

void WriteText(TXmlWriter& xml, std::u16string_view text) {
    // A tab inside w:t is not a tab to Word; it has an element of its own.
    size_t start = 0;
    while (true) {
        // When no tab is left, tab is npos and the count handed to substr runs past the end, so
        // substr takes the rest. For "a\tb" this writes w:t a, w:tab, w:t b. Empty pieces from
        // leading, trailing or doubled tabs write no w:t.
        const size_t tab = text.find(u'\t', start);
        const std::u16string_view piece = text.substr(start, tab - start);
        if (!piece.empty()) {
            // xml:space preserve keeps leading and trailing spaces that a reader could otherwise
            // drop.
            xml.Start("w:t", {{"xml:space", "preserve"}});
            xml.Text(Utf16ToUtf8(piece));
            xml.End();
        }
        if (tab == std::u16string_view::npos) break;
        xml.Empty("w:tab");
        start = tab + 1;
    }
}

void WritePicture(TXmlWriter& xml, size_t index, const TDocumentPicture& picture) {
    TPictureDrawing drawing;
    drawing.Width = picture.WidthEmu;
    drawing.Height = picture.HeightEmu;
    // The docPr id is the picture index plus one, so distinct pictures get distinct ids. No Anchor
    // is set, so the picture sits inline.
    drawing.Id = index + 1;
    drawing.Name = "Barcode " + std::to_string(index + 1);
    drawing.FileName = ImageName(index, picture);
    drawing.Relationship = ImageRelation(index);
    WritePictureDrawing(xml, drawing);
}

std::string DocumentXml(const TDocumentModel& document) {
    TXmlWriter xml;
    // These declarations bind the w, wp, a, pic and r prefixes that WritePictureDrawing's default
    // TDrawingPrefixes writes with.
    xml.Start("w:document", {{"xmlns:w", WordNs},
                             {"xmlns:r", ooxml::RelationshipNs},
                             {"xmlns:wp", DrawingNs},
                             {"xmlns:a", GraphicNs},
                             {"xmlns:pic", PictureNs}});
    xml.Start("w:body");
    // Each paragraph, empty ones included, becomes one w:p and each run one w:r. A run with
    // Picture >= 0 indexes Pictures() and writes a drawing; any other run writes its text.
    for (const TDocumentModel::TParagraph& paragraph : document.Paragraphs()) {
        xml.Start("w:p");
        for (const TDocumentModel::TRun& run : paragraph) {
            xml.Start("w:r");
            WriteRunProperties(xml, run.Bold);
            if (run.Picture >= 0) {
                const auto index = static_cast<size_t>(run.Picture);
                WritePicture(xml, index, document.Pictures()[index]);
            } else {
                WriteText(xml, XmlSafe(run.Text));
            }
            xml.End();
        }
        xml.End();
    }
    // A4 with the margins a Chinese Word template uses.
    xml.Start("w:sectPr");
    xml.Empty("w:pgSz", {{"w:w", "11906"}, {"w:h", "16838"}});
    xml.Empty("w:pgMar", {{"w:top", "1440"},
                          {"w:right", "1800"},
                          {"w:bottom", "1440"},
                          {"w:left", "1800"},
                          {"w:header", "851"},
                          {"w:footer", "992"},
                          {"w:gutter", "0"}});
    return xml.Finish();
}

// Defaults by extension cover .rels, .xml and both picture kinds, so only the main document part
// needs an Override.
std::string ContentTypesXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "</Types>";
}

// The package's single relationship makes word/document.xml the main document.
std::string PackageRelationsXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
           "</Relationships>";
}

std::string DocumentRelationsXml(const std::vector<TDocumentPicture>& pictures) {
    TXmlWriter xml;
    xml.Start("Relationships", {{"xmlns", ooxml::PackageRelationshipNs}});
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Targets resolve against word/, so media/image1.png names word/media/image1.png, the path
        // under which WriteDocx stores the bytes.
        const std::string target = "media/" + ImageName(i, pictures[i]);
        xml.Empty(
            "Relationship",
            {{"Id", ImageRelation(i)}, {"Type", ooxml::ImageRelationshipType}, {"Target", target}});
    }
    return xml.Finish();
}

} // namespace

std::string WriteDocx(const TDocumentModel& document) {
    // Every entry is stamped with the current time.
    TZipWriter package(std::time(nullptr));
    package.Add("[Content_Types].xml", ContentTypesXml());
    package.Add("_rels/.rels", PackageRelationsXml());
    package.Add("word/document.xml", DocumentXml(document));
    const std::vector<TDocumentPicture>& pictures = document.Pictures();
    package.Add("word/_rels/document.xml.rels", DocumentRelationsXml(pictures));
    for (size_t i = 0; i < pictures.size(); ++i)
        package.Add("word/media/" + ImageName(i, pictures[i]), pictures[i].Data);
    return package.Finish();
}
