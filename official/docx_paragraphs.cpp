/*
 * Names file formats it cannot read from their leading bytes, finds the main part of the zip
 * package through its relationships and streams that part's XML through TParagraphCollector. The
 * collector follows element depth: each w:p gathers the text of its t, tab, br, cr and
 * noBreakHyphen elements until its end tag, and counters note whether it lies in a table or a text
 * box. Deleted, moved-away and field-instruction subtrees, and every AlternateContent branch after
 * the first, are skipped up to the depth where they began. Paragraph and text totals are checked
 * against TDocxLimits as they grow, so an oversized part fails partway.
 */
#include "docx_paragraphs.h"

#include "file_error.h"
#include "ooxml_names.h"
#include "open_document.h"
#include "package_relationships.h"
#include "xml_reader.h"
#include "zip_entries.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view Kind = "document";
constexpr std::string_view ZipSignature = "PK";
// Compound files: Word 97-2003 (.doc), WPS (.wps) and every encrypted Office document.
constexpr std::string_view CompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view RtfSignature = "{\\rtf";
// The package's root relationships are read up to 1 MiB.
constexpr size_t MaxRelationshipsBytes = size_t{1} << 20;

constexpr std::string_view CompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Both the transitional and the strict WordprocessingML namespaces count as Word.
bool IsWord(const TXmlName& name, std::string_view local) {
    return name.Local == local &&
           (name.Namespace == ooxml::WordNs || name.Namespace == ooxml::StrictWordNs);
}

bool IsCompatibility(const TXmlName& name, std::string_view local) {
    return name.Local == local && name.Namespace == CompatibilityNamespace;
}

// For example "end" gives Right, and "lowKashida" gives Justified through the suffix test; any
// other value gives Unstated.
TParagraphAlignment AlignmentOf(std::string_view value) {
    if (value == "center") return TParagraphAlignment::Center;
    if (value == "right" || value == "end") return TParagraphAlignment::Right;
    if (value == "left" || value == "start") return TParagraphAlignment::Left;
    if (value == "both" || value == "distribute" || value.ends_with("Kashida") ||
        value == "thaiDistribute")
        return TParagraphAlignment::Justified;
    return TParagraphAlignment::Unstated;
}

// Exactly six hex digits, with lower case raised to upper ('a', 97, minus 32 is 'A', 65): "ff0000"
// gives "FF0000", while "auto" or a five-digit value gives an empty string.
std::string ColourOf(std::string_view value) {
    if (value.size() != 6) return {};
    std::string colour;
    for (const char c : value) {
        if (c >= '0' && c <= '9')
            colour += c;
        else if (c >= 'a' && c <= 'f')
            colour += static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'F')
            colour += c;
        else
            return {};
    }
    return colour;
}

// Collects the paragraphs. Elements are followed by depth so that a skipped
// subtree (the second branch of an mc:AlternateContent, moved-away text,
// paragraph properties) ends where it began.
class TParagraphCollector final : public TXmlHandler {
public:
    // Only a view of the part name and a reference to the limits are kept, so both must outlive
    // the collector.
    TParagraphCollector(std::string_view partName, const TDocxLimits& limits)
        : PartName(partName), Limits(limits) {}

    // A paragraph is added at its end tag, so one nested inside another (in a text box) comes
    // before the paragraph that holds it.
    std::vector<TDocxParagraph> Paragraphs;

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        ++Depth;
        // The root element must be w:document, or the error names the part and the element found.
        if (Depth == 1) {
            if (!IsWord(name, "document")) {
                throw TFileError(Kind, "is no Word document: its main part " +
                                           std::string(PartName) + " holds <" +
                                           std::string(name.Local) + ">, not a document body.");
            }
            return;
        }
        // Inside a skipped subtree nothing is recorded, not even tables or text boxes, so their
        // counters stay balanced when EndElement ignores the matching end tags.
        if (SkipFrom) return;

        if (IsCompatibility(name, "AlternateContent")) {
            Alternatives.push_back({Depth, false});
            return;
        }
        // Only a direct child of the innermost AlternateContent is a branch: the first one met is
        // read and every later one is skipped.
        if ((IsCompatibility(name, "Choice") || IsCompatibility(name, "Fallback")) &&
            !Alternatives.empty() && Alternatives.back().Depth + 1 == Depth) {
            // One branch is read: the others hold the same content again.
            if (Alternatives.back().Taken)
                SkipFrom = Depth;
            else
                Alternatives.back().Taken = true;
            return;
        }
        if (IsWord(name, "moveFrom") || IsWord(name, "del") || IsWord(name, "delText") ||
            IsWord(name, "instrText") || IsWord(name, "rPrChange") || IsWord(name, "pPrChange")) {
            SkipFrom = Depth;
            return;
        }
        if (IsWord(name, "tbl")) {
            ++Tables;
            return;
        }
        if (IsWord(name, "txbxContent")) {
            ++TextBoxes;
            return;
        }
        if (IsWord(name, "p")) {
            // Open paragraphs count as well, so nested paragraphs cannot pass the limit while
            // their containers are still open.
            if (Paragraphs.size() + Open.size() >= Limits.MaxParagraphs) {
                throw TFileError(Kind, "holds more than " + std::to_string(Limits.MaxParagraphs) +
                                           " paragraphs, the limit of what is read.");
            }
            TOpenParagraph paragraph;
            paragraph.Paragraph.InTable = Tables > 0;
            paragraph.Paragraph.InTextBox = TextBoxes > 0;
            Open.push_back(std::move(paragraph));
            return;
        }
        // Runs and text outside any paragraph are ignored.
        if (Open.empty()) return;
        TOpenParagraph& paragraph = Open.back();
        // While PropertiesDepth is set, elements are paragraph properties, not text, until
        // EndElement closes the pPr.
        if (IsWord(name, "pPr")) {
            paragraph.PropertiesDepth = Depth;
            return;
        }
        if (paragraph.PropertiesDepth) {
            // Only the alignment of the paragraph's own properties; its tab
            // stops and the run properties of its mark are not text.
            if (IsWord(name, "jc") && Depth == paragraph.PropertiesDepth + 1)
                paragraph.Paragraph.Alignment =
                    AlignmentOf(attributes.Qualified("val").value_or(""));
            return;
        }
        // Each run starts with no size and no colour, so a run without sz cannot raise
        // LargestHalfPoints.
        if (IsWord(name, "r")) {
            paragraph.RunHalfPoints = 0;
            paragraph.RunColour.clear();
        } else if (IsWord(name, "sz")) {
            const std::string_view value = attributes.Qualified("val").value_or("");
            int halfPoints = 0;
            // The whole value must parse: "24" gives 24, while "24.5" or "0" leaves the run's size
            // at 0; only 1 to 3276 is taken.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), halfPoints);
            if (error == std::errc() && end == value.data() + value.size() && halfPoints > 0 &&
                halfPoints <= 3276)
                paragraph.RunHalfPoints = halfPoints;
        } else if (IsWord(name, "color")) {
            paragraph.RunColour = ColourOf(attributes.Qualified("val").value_or(""));
        } else if (IsWord(name, "t")) {
            InText = true;
        } else if (IsWord(name, "tab")) {
            Append("\t");
        } else if (IsWord(name, "br") || IsWord(name, "cr")) {
            Append("\n");
        } else if (IsWord(name, "noBreakHyphen")) {
            Append("-");
        }
    }

    void EndElement(const TXmlName& name) override {
        // depth is the depth of the closing element, before the decrement.
        const size_t depth = Depth--;
        if (SkipFrom) {
            // Only the end tag of the element that started the skip ends it.
            if (SkipFrom == depth) SkipFrom = 0;
            return;
        }
        // The AlternateContent test comes first, matched by depth rather than by name.
        if (!Alternatives.empty() && Alternatives.back().Depth == depth) {
            Alternatives.pop_back();
        } else if (IsWord(name, "tbl")) {
            --Tables;
        } else if (IsWord(name, "txbxContent")) {
            --TextBoxes;
        } else if (IsWord(name, "p") && !Open.empty()) {
            Paragraphs.push_back(std::move(Open.back().Paragraph));
            Open.pop_back();
        } else if (!Open.empty() && Open.back().PropertiesDepth == depth) {
            Open.back().PropertiesDepth = 0;
        } else if (IsWord(name, "t")) {
            InText = false;
        }
    }

    // Text counts only inside w:t, outside skipped subtrees and within a paragraph.
    // Whitespace-only text is appended but never sets size or colour.
    void Text(std::string_view text) override {
        if (!InText || SkipFrom || Open.empty()) return;
        TOpenParagraph& paragraph = Open.back();
        const bool visible = text.find_first_not_of(" \t\r\n") != std::string_view::npos;
        // The paragraph keeps the colour of its largest visible run. For example, a 24 red "A"
        // then a 32 uncoloured "B" leave LargestHalfPoints 32 and an empty Colour; an unsized
        // first run sets the colour only while no size and no colour is recorded yet.
        if (visible && paragraph.RunHalfPoints > paragraph.Paragraph.LargestHalfPoints) {
            paragraph.Paragraph.LargestHalfPoints = paragraph.RunHalfPoints;
            paragraph.Paragraph.Colour = paragraph.RunColour;
        } else if (visible && paragraph.Paragraph.LargestHalfPoints == 0 &&
                   paragraph.Paragraph.Colour.empty()) {
            paragraph.Paragraph.Colour = paragraph.RunColour;
        }
        Append(text);
    }

private:
    // Open is a stack because a text box can hold paragraphs inside an open paragraph; text goes
    // to the innermost one.
    struct TOpenParagraph {
        TDocxParagraph Paragraph;
        size_t PropertiesDepth = 0;
        int RunHalfPoints = 0;
        std::string RunColour;
    };
    // Depth of an AlternateContent element and whether one of its branches has been read.
    struct TAlternatives {
        size_t Depth;
        bool Taken;
    };

    // TextBytes adds up every paragraph's text, with a tab or break counting as one byte, and the
    // check comes before the append.
    void Append(std::string_view text) {
        if (Open.empty()) return;
        TextBytes += text.size();
        if (TextBytes > Limits.MaxTextBytes) {
            throw TFileError(Kind, "holds more than " + ByteSizeText(Limits.MaxTextBytes) +
                                       " of text, the limit of what is read.");
        }
        Open.back().Paragraph.Text += text;
    }

    std::string_view PartName;
    const TDocxLimits& Limits;
    size_t Depth = 0;
    size_t SkipFrom = 0;
    size_t Tables = 0;
    size_t TextBoxes = 0;
    size_t TextBytes = 0;
    bool InText = false;
    std::vector<TAlternatives> Alternatives;
    std::vector<TOpenParagraph> Open;
};

// The officeDocument relationship decides the main part. Without one, the usual path is tried, and
// then workbooks, presentations and OpenDocument packages are named so that the error says what
// the file is.
std::string MainPart(const TZipEntries& package) {
    const std::vector<TRelationship> relationships =
        ReadRelationships(package, "", MaxRelationshipsBytes);
    if (const TRelationship* main = FindOfType(relationships, "officeDocument"))
        return ResolvePartName("", main->Target);
    if (package.Has("word/document.xml")) return "word/document.xml";
    if (package.Has("xl/workbook.xml"))
        throw TFileError(Kind, "is an .xlsx workbook, not a Word document (.docx).");
    if (package.Has("ppt/presentation.xml"))
        throw TFileError(Kind, "is a .pptx presentation, not a Word document (.docx).");
    if (const std::optional<std::string> other = OpenDocumentKind(package))
        throw TFileError(Kind, "is " + *other + OpenDocumentAdvice);
    throw TFileError(Kind, "is no .docx document: the package has no main document part.");
}

} // namespace

std::vector<TDocxParagraph> ReadDocxParagraphs(std::string_view bytes, const TDocxLimits& limits) {
    if (bytes.empty()) throw TFileError(Kind, "is empty.");
    if (bytes.size() > limits.MaxFileBytes) {
        throw TFileError(Kind,
                         "is larger than the limit of " + ByteSizeText(limits.MaxFileBytes) + ".");
    }
    // Signatures are tested before the zip is opened, so these formats get advice on how to
    // convert them instead of a zip error.
    if (bytes.starts_with(CompoundFileSignature)) {
        throw TFileError(Kind,
                         "is a Word 97-2003 document (.doc), a WPS document (.wps) or a .docx "
                         "with a password, which cannot be read: open it in Word or WPS and save "
                         "it without a password as a Word document (.docx).");
    }
    if (bytes.starts_with(RtfSignature)) {
        throw TFileError(Kind, "is an RTF document, which cannot be read: open it in Word or WPS "
                               "and save it as a Word document (.docx).");
    }
    if (!bytes.starts_with(ZipSignature))
        throw TFileError(Kind, "is no .docx document: it is not a zip package.");
    const TZipEntries package(bytes, Kind);
    const std::string part = MainPart(package);
    // The main part is read within MaxPartBytes.
    const std::string xml = package.Read(part, limits.MaxPartBytes);
    TParagraphCollector collector(part, limits);
    ParseXmlPart(Kind, xml, part, collector);
    return std::move(collector.Paragraphs);
}

// "C00000" gives red 0xC0 at least 0xB0 with green and blue 0, so it is red; "C08080" fails on
// green 0x80 above 0x60. An invalid colour is never red.
bool IsRedColour(std::string_view colour) {
    const std::string hex = ColourOf(colour);
    if (hex.empty()) return false;
    const auto channel = [&](size_t at) {
        int value = 0;
        std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
        return value;
    };
    const int red = channel(0);
    const int green = channel(2);
    const int blue = channel(4);
    return red >= 0xB0 && green <= 0x60 && blue <= 0x60;
}
