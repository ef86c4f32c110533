#include "docx_stamp.h"

#include "ascii_text.h"
#include "file_error.h"
#include "file_output.h"
#include "ooxml_names.h"
#include "open_document.h"
#include "package_relationships.h"
#include "picture_drawing.h"
#include "xml_reader.h"
#include "xml_text_edits.h"
#include "xml_writer.h"
#include "zip_entries.h"
#include "zip_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view Kind = "document";
using namespace ooxml;
constexpr std::string_view ContentTypesPart = "[Content_Types].xml";
constexpr std::string_view DefaultDocumentPart = "word/document.xml";
// The file name of our picture part, before a number that makes it unique.
constexpr std::string_view MediaStem = "trelvanic-barcode";
// Compound files: Word 97-2003 documents, and .docx files with a password.
constexpr std::string_view CompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

[[noreturn]] void Refuse(const std::string& predicate) {
    throw TFileError(Kind, predicate);
}

std::string_view Slice(std::string_view text, const TXmlSpan& span) {
    return text.substr(span.Begin, span.End - span.Begin);
}

bool Within(size_t offset, const TXmlSpan& span) {
    return offset >= span.Begin && offset < span.End;
}

// A page measure (ST_TwipsMeasure): twentieths of a point, or a number with
// a unit; the magnitude in EMU, none when it is not one or is beyond any page.
std::optional<int64_t> MeasureEmu(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    const std::string_view unit = text.substr(static_cast<size_t>(end - text.data()));
    double emuPerUnit = 0;
    if (unit.empty()) emuPerUnit = EmuPerTwip;
    else if (unit == "mm") emuPerUnit = EmuPerMillimetre;
    else if (unit == "cm") emuPerUnit = 10 * EmuPerMillimetre;
    else if (unit == "in") emuPerUnit = 914400;
    else if (unit == "pt") emuPerUnit = 12700;
    else if (unit == "pc" || unit == "pi") emuPerUnit = 152400;
    else return std::nullopt;
    const double emu = std::fabs(value * emuPerUnit);
    // Word's pages are at most 22 inches a side.
    if (!std::isfinite(emu) || emu > 100.0 * 914400) return std::nullopt;
    return std::llround(emu);
}

// ---- The main document part: where the symbol goes and what is there.

class TDocumentScan final : public TXmlHandler {
public:
    TXmlSpan Where; // of the markup handled, set by the parse

    std::string RootNamespace, RootName;
    TXmlSpan RootTag;
    std::optional<TXmlSpan> BodyTag;
    // A paragraph the symbol may go into: its start tag, the end of its
    // w:pPr, and whether a page may have ended before it.
    struct TParagraph {
        TXmlSpan Tag;
        std::optional<size_t> PropertiesEnd;
        bool AfterBreak = false;
    };
    std::optional<TParagraph> FirstParagraph;     // the first of the body, in a table or not
    std::optional<TParagraph> FirstOutsideTables; // the first that no table holds
    TPageGeometry Page = OfficialPageGeometry();
    std::vector<TXmlSpan> OurRuns;             // runs holding a picture of ours
    std::vector<std::pair<size_t, std::string>> References; // r:* attributes by offset
    std::vector<std::pair<size_t, uint64_t>> DrawingIds;    // wp:docPr ids by offset

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        TElement element{TElement::Other, Where.Begin};
        const TElement* parent = FStack.empty() ? nullptr : &FStack.back();
        if (FStack.empty()) {
            RootNamespace = name.Namespace;
            RootName = name.Local;
            RootTag = Where;
        }
        if (name.Namespace == WordNs) {
            if (name.Local == "body" && FStack.size() == 1) {
                element.Kind = TElement::Body;
                BodyTag = Where;
            } else if (name.Local == "p") {
                element.Kind = TElement::Paragraph;
                if (FStack.size() >= 2 && FStack[1].Kind == TElement::Body) {
                    const TParagraph paragraph{Where, std::nullopt, MayHaveBroken()};
                    if (!FirstParagraph) FirstParagraph = paragraph;
                    if (!FirstOutsideTables && FTables == 0) FirstOutsideTables = paragraph;
                }
            } else if (name.Local == "pPr") {
                element.Kind = TElement::ParagraphProperties;
                const auto holds = [&](const std::optional<TParagraph>& paragraph) {
                    return parent && parent->Kind == TElement::Paragraph && paragraph &&
                           parent->Begin == paragraph->Tag.Begin && !paragraph->PropertiesEnd;
                };
                element.EndsFirstProperties = holds(FirstParagraph);
                element.EndsOutsideProperties = holds(FirstOutsideTables);
            } else if (name.Local == "tbl") {
                element.Kind = TElement::Table;
                ++FTables;
            } else if (name.Local == "tr") {
                ++FRows;
            } else if (name.Local == "lastRenderedPageBreak") {
                ++FBreaks;
            } else if (name.Local == "br") {
                if (attributes.Qualified("type") == "page") ++FBreaks;
            } else if (name.Local == "pageBreakBefore") {
                const std::string_view value = attributes.Qualified("val").value_or("1");
                if (value != "0" && value != "false" && value != "off") {
                    ++FBreaks;
                    // A paragraph after a table that starts a new page itself.
                    if (parent && parent->EndsOutsideProperties &&
                        FirstParagraph->Tag.Begin != FirstOutsideTables->Tag.Begin)
                        FirstOutsideTables->AfterBreak = true;
                }
            } else if (name.Local == "r") {
                element.Kind = TElement::Run;
            } else if (name.Local == "sectPr") {
                const bool ofBody = parent && parent->Kind == TElement::Body;
                const bool ofParagraph = parent && parent->Kind == TElement::ParagraphProperties &&
                                         FStack.size() >= 2 &&
                                         FStack[FStack.size() - 2].Kind == TElement::Paragraph;
                if (ofParagraph) ++FBreaks; // the section ends with this paragraph
                if (!FSectionSeen && (ofBody || ofParagraph)) {
                    element.Kind = TElement::Section;
                    FSectionSeen = true;
                }
            } else if (parent && parent->Kind == TElement::Section) {
                ReadPage(name.Local, attributes);
            }
        } else if (name.Namespace == DrawingNs && name.Local == "docPr") {
            uint64_t id = 0;
            const std::string_view text = attributes.Plain("id").value_or("");
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
            if (error == std::errc() && end == text.data() + text.size())
                DrawingIds.emplace_back(Where.Begin, id);
            if (attributes.Plain("name") == StampPictureName) {
                for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
                    if (it->Kind != TElement::Run) continue;
                    it->Ours = true;
                    break;
                }
            }
        }
        attributes.ForEach([&](const TXmlName& attribute, std::string_view value) {
            if (attribute.Namespace == RelationshipNs)
                References.emplace_back(Where.Begin, std::string(value));
        });
        FStack.push_back(element);
    }

    void EndElement(const TXmlName&) override {
        const TElement element = FStack.back();
        FStack.pop_back();
        if (element.Kind == TElement::Run && element.Ours)
            OurRuns.push_back({element.Begin, Where.End});
        if (element.EndsFirstProperties) FirstParagraph->PropertiesEnd = Where.End;
        if (element.EndsOutsideProperties) FirstOutsideTables->PropertiesEnd = Where.End;
        if (element.Kind == TElement::Table) --FTables;
    }

    void Text(std::string_view) override {}

private:
    struct TElement {
        enum TKind { Other, Body, Paragraph, ParagraphProperties, Run, Section, Table } Kind;
        size_t Begin = 0;
        bool Ours = false;
        bool EndsFirstProperties = false;
        bool EndsOutsideProperties = false;
    };

    // Whether what came before may fill the first page: a page or section
    // break, a page end Word noted when it last laid the document out, or
    // more table rows than a page holds at one line each.
    bool MayHaveBroken() const { return FBreaks > 0 || FRows > MaxRowsOnAPage; }
    static constexpr size_t MaxRowsOnAPage = 25;

    void ReadPage(std::string_view local, const TXmlAttributes& attributes) {
        const auto set = [&](std::string_view attribute, int64_t& value, bool positive) {
            const std::optional<std::string_view> text = attributes.Qualified(attribute);
            if (!text) return;
            const std::optional<int64_t> emu = MeasureEmu(*text);
            if (emu && (!positive || *emu > 0)) value = *emu;
        };
        if (local == "pgSz") {
            set("w", Page.Width, true);
            set("h", Page.Height, true);
        } else if (local == "pgMar") {
            set("top", Page.Top, false);
            set("bottom", Page.Bottom, false);
            set("left", Page.Left, false);
            set("right", Page.Right, false);
        }
    }

    std::vector<TElement> FStack;
    bool FSectionSeen = false;
    size_t FTables = 0; // open
    size_t FRows = 0, FBreaks = 0;
};

// ---- The relationships of the main part and the content types.

class TRelationshipsScan final : public TXmlHandler {
public:
    TXmlSpan Where; // of the markup handled, set by the parse

    struct TEntry {
        std::string Id, Target;
        bool External = false;
        TXmlSpan Span;
    };
    bool IsRelationships = false;
    TXmlSpan RootTag, RootEndTag;
    std::vector<TEntry> Entries;

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (FDepth++ == 0) {
            IsRelationships = name.Local == "Relationships" &&
                              (name.Namespace.empty() || name.Namespace == PackageRelationshipNs);
            RootTag = Where;
        } else if (FDepth == 2 && IsRelationshipElement(name)) {
            Entries.push_back({std::string(attributes.Plain("Id").value_or("")),
                               std::string(attributes.Plain("Target").value_or("")),
                               attributes.Plain("TargetMode") == "External",
                               {Where.Begin, Where.End}});
            FOpen = true;
        }
    }
    void EndElement(const TXmlName&) override {
        if (--FDepth == 0) RootEndTag = Where;
        if (FDepth == 1 && FOpen) {
            Entries.back().Span.End = Where.End;
            FOpen = false;
        }
    }
    void Text(std::string_view) override {}

private:
    size_t FDepth = 0;
    bool FOpen = false;
};

class TContentTypesScan final : public TXmlHandler {
public:
    TXmlSpan Where; // of the markup handled, set by the parse

    bool IsTypes = false;
    TXmlSpan RootTag, RootEndTag;
    std::set<std::string> Extensions; // lower case
    std::set<std::string> Overrides;  // part names, lower case, without the leading "/"

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (FDepth++ == 0) {
            IsTypes = name.Local == "Types" &&
                      (name.Namespace.empty() || name.Namespace == ContentTypesNs);
            RootTag = Where;
        } else if (name.Local == "Default") {
            Extensions.insert(AsciiLower(attributes.Plain("Extension").value_or("")));
        } else if (name.Local == "Override") {
            std::string part = AsciiLower(attributes.Plain("PartName").value_or(""));
            if (part.starts_with('/')) part.erase(0, 1);
            Overrides.insert(part);
        }
    }
    void EndElement(const TXmlName&) override {
        if (--FDepth == 0) RootEndTag = Where;
    }
    void Text(std::string_view) override {}

private:
    size_t FDepth = 0;
};

// Checks the stamped part once more: well-formed, one picture of ours.
class TStampedCheck final : public TXmlHandler {
public:
    size_t Pictures = 0;
    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (name.Namespace == DrawingNs && name.Local == "docPr" &&
            attributes.Plain("name") == StampPictureName)
            ++Pictures;
    }
    void EndElement(const TXmlName&) override {}
    void Text(std::string_view) override {}
};

std::string ReadXmlPart(const TZipEntries& package, std::string_view part, size_t maxBytes) {
    std::string xml = package.Read(part, maxBytes);
    if (const std::optional<std::string> encoding = WideEncoding(xml)) {
        Refuse("cannot be stamped: its part " + std::string(part) + " is written in " + *encoding +
               ", which no Word document uses: save it again in Word or WPS.");
    }
    return xml;
}

void RefuseUnlessPackage(std::string_view docx, const TStampLimits& limits) {
    if (docx.size() > limits.MaxFileBytes)
        Refuse("is larger than the limit of " + ByteSizeText(limits.MaxFileBytes) + ".");
    if (docx.starts_with(CompoundFileSignature)) {
        Refuse("is an old Word document (.doc) or a document protected by a password, which "
               "cannot be stamped: open it in Word or WPS and save it without a password as a "
               "Word document (.docx).");
    }
    if (docx.starts_with("{\\rtf"))
        Refuse("is an RTF document, not a Word document (.docx): save it as a Word document "
               "(.docx).");
    if (docx.starts_with("%PDF")) Refuse("is a PDF file, not a Word document (.docx).");
    if (!docx.starts_with("PK"))
        Refuse("is not a Word document (.docx): it is not a zip package.");
}

std::string MainPart(const TZipEntries& package, const TStampLimits& limits) {
    const std::vector<TRelationship> relationships =
        ReadRelationships(package, "", limits.MaxPartBytes);
    const TRelationship* main = FindOfType(relationships, "officeDocument");
    const std::string part =
        main ? ResolvePartName("", main->Target) : std::string(DefaultDocumentPart);
    if (part.empty() || !package.Has(part)) {
        if (const std::optional<std::string> other = OpenDocumentKind(package); other && !main)
            Refuse("is " + *other + OpenDocumentAdvice);
        if (!main) Refuse("is not a Word document: the package has no main document part.");
        Refuse("is damaged: its main document part " + part + " is missing.");
    }
    if (!package.Has(ContentTypesPart))
        Refuse("is damaged: the package has no content types ([Content_Types].xml).");
    return part;
}

void RefuseUnlessWord(const TDocumentScan& scan) {
    if (scan.RootNamespace == StrictWordNs) {
        Refuse("is saved as Strict Open XML, which cannot be stamped: save it in Word as a "
               "Word Document (.docx).");
    }
    if (scan.RootNamespace == WordNs && scan.RootName == "document") {
        if (!scan.BodyTag) Refuse("is damaged: its document part has no body.");
        return;
    }
    if (scan.RootName == "workbook") Refuse("is an Excel workbook, not a Word document.");
    if (scan.RootName == "presentation") Refuse("is a PowerPoint presentation, not a Word document.");
    Refuse("is not a Word document: its main part is not a document body.");
}

// ---- The symbol's markup.

// The prefixes for the namespaces the picture uses: those the root element
// declares, or new ones declared on it.
class TPrefixes {
public:
    explicit TPrefixes(std::string_view rootTag) : FDeclared(NamespaceDeclarations(rootTag)) {
        Names.W = Choose(WordNs, "w", true);
        Names.Wp = Choose(DrawingNs, "wp", false);
        Names.A = Choose(GraphicNs, "a", false);
        Names.Pic = Choose(PictureNs, "pic", false);
        Names.R = Choose(RelationshipNs, "r", false);
    }

    TDrawingPrefixes Names;
    std::string Declarations; // to add to the root's start tag

private:
    std::string Choose(std::string_view ns, const std::string& preferred, bool mayBeDefault) {
        for (const auto& [prefix, uri] : FDeclared)
            if (prefix == preferred && uri == ns) return preferred;
        for (const auto& [prefix, uri] : FDeclared)
            if (uri == ns && (!prefix.empty() || mayBeDefault)) return prefix;
        const auto taken = [&](const std::string& name) {
            return std::any_of(FDeclared.begin(), FDeclared.end(),
                               [&](const auto& declared) { return declared.first == name; });
        };
        std::string name = preferred;
        for (int n = 1; taken(name); ++n)
            name = preferred + std::to_string(n);
        FDeclared.emplace_back(name, ns);
        Declarations += " xmlns:" + name + "=\"" + std::string(ns) + "\"";
        return name;
    }

    std::vector<std::pair<std::string, std::string>> FDeclared;
};

// The run that holds the symbol.
std::string PictureRun(const TDrawingPrefixes& prefixes, const TPictureDrawing& picture) {
    TXmlWriter xml = TXmlWriter::Fragment();
    xml.Start(QualifiedName(prefixes.W, "r"));
    WritePictureDrawing(xml, picture, prefixes);
    return xml.Finish();
}

// The element name prefix of a tag ("ct:" of "<ct:Types ...>"), or "".
std::string PrefixOfTag(std::string_view tag) {
    const std::string_view name = TagName(tag);
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Content put just inside an element whose start tag is `tag` at `span`
// (replacing an empty element "<x/>" by "<x>content</x>").
TTextEdit InsertAtStart(std::string_view text, const TXmlSpan& span, const std::string& content) {
    const std::string_view tag = Slice(text, span);
    if (IsEmptyElementTag(tag)) {
        return {span.Begin, span.End,
                std::string(tag.substr(0, TagContentEnd(tag))) + ">" + content + "</" +
                    std::string(TagName(tag)) + ">"};
    }
    return {span.End, span.End, content};
}

// Content put at the end of the root element.
TTextEdit InsertAtEnd(std::string_view text, const TXmlSpan& rootTag, const TXmlSpan& rootEndTag,
                      const std::string& content) {
    if (IsEmptyElementTag(Slice(text, rootTag))) return InsertAtStart(text, rootTag, content);
    return {rootEndTag.Begin, rootEndTag.Begin, content};
}

std::string Edited(std::string_view text, std::vector<TTextEdit> edits, std::string_view part) {
    std::optional<std::string> edited = ApplyTextEdits(text, std::move(edits));
    if (!edited) {
        Refuse("cannot be stamped: in its part " + std::string(part) +
               " an earlier Trelvanic symbol is entangled with the text.");
    }
    return std::move(*edited);
}

std::string FileNameOf(std::string_view part) {
    return std::string(part.substr(FolderOf(part).size()));
}

// ---- The steps of a stamp, in their order.

// The main document part, read and scanned: a Word document's body.
struct TMainDocument {
    std::string Part;
    std::string Folder; // of the part, where its relationships' targets start
    std::string Xml;
    TDocumentScan Scan;
};

TMainDocument ReadMainDocument(const TZipEntries& package, const TStampLimits& limits) {
    TMainDocument document;
    document.Part = MainPart(package, limits);
    document.Folder = FolderOf(document.Part);
    document.Xml = ReadXmlPart(package, document.Part, limits.MaxPartBytes);
    ParseXmlPart(Kind, document.Xml, document.Part, document.Scan, &document.Scan.Where);
    RefuseUnlessWord(document.Scan);
    return document;
}

// Earlier symbols of ours, to be taken out: the outermost runs of nested
// ones, and the relationships the text refers to within them and outside.
struct TEarlierSymbols {
    std::vector<TXmlSpan> Runs;
    std::set<std::string> Ids;     // referred to within the runs
    std::set<std::string> KeptIds; // referred to by the text that stays

    bool Hold(size_t offset) const {
        return std::any_of(Runs.begin(), Runs.end(),
                           [&](const TXmlSpan& run) { return Within(offset, run); });
    }
};

TEarlierSymbols FindEarlierSymbols(const TDocumentScan& scan) {
    std::vector<TXmlSpan> ourRuns = scan.OurRuns;
    std::sort(ourRuns.begin(), ourRuns.end(),
              [](const TXmlSpan& a, const TXmlSpan& b) { return a.Begin < b.Begin; });
    TEarlierSymbols earlier;
    for (const TXmlSpan& run : ourRuns)
        if (earlier.Runs.empty() || run.Begin >= earlier.Runs.back().End)
            earlier.Runs.push_back(run);
    for (const auto& [offset, id] : scan.References)
        (earlier.Hold(offset) ? earlier.Ids : earlier.KeptIds).insert(id);
    return earlier;
}

// The relationships of the main part, read and scanned when it has them.
struct TMainRelationships {
    std::string Part;
    bool Exists = false;
    std::string Xml;
    TRelationshipsScan Scan;
};

TMainRelationships ReadMainRelationships(const TZipEntries& package, std::string_view documentPart,
                                         size_t maxPartBytes) {
    TMainRelationships relationships;
    relationships.Part = RelationshipsOf(documentPart);
    relationships.Exists = package.Has(relationships.Part);
    if (!relationships.Exists) return relationships;
    relationships.Xml = ReadXmlPart(package, relationships.Part, maxPartBytes);
    ParseXmlPart(Kind, relationships.Xml, relationships.Part, relationships.Scan,
                 &relationships.Scan.Where);
    if (!relationships.Scan.IsRelationships)
        Refuse("is damaged: its part " + relationships.Part + " holds no relationships.");
    return relationships;
}

// Whether a relationship with one of `ids` points at the part `name`.
bool PointsAt(const TMainRelationships& relationships, const std::set<std::string>& ids,
              const std::string& folder, std::string_view name) {
    return std::any_of(relationships.Scan.Entries.begin(), relationships.Scan.Entries.end(),
                       [&](const TRelationshipsScan::TEntry& entry) {
                           return ids.count(entry.Id) && !entry.External &&
                                  SameIgnoringAsciiCase(ResolvePartName(folder, entry.Target), name);
                       });
}

// The relationships that stay. Those only the earlier symbols used go with
// them, and so do their pictures when they are ours and nothing else points
// at them.
struct TRelationshipsLeft {
    std::set<std::string> Ids;         // of the relationships that stay
    std::vector<TTextEdit> Removals;   // of the others from the relationships part
    std::vector<std::string> OldMedia; // pictures that go from the package

    bool IsOldMedia(std::string_view name) const {
        return std::any_of(OldMedia.begin(), OldMedia.end(),
                           [&](const std::string& media) { return SameIgnoringAsciiCase(media, name); });
    }
};

TRelationshipsLeft SortOutRelationships(const TMainRelationships& relationships,
                                        const TEarlierSymbols& earlier, const std::string& folder) {
    TRelationshipsLeft left;
    for (const TRelationshipsScan::TEntry& entry : relationships.Scan.Entries) {
        if (earlier.Ids.count(entry.Id) && !earlier.KeptIds.count(entry.Id) && !entry.External) {
            left.Removals.push_back({entry.Span.Begin, entry.Span.End, ""});
            const std::string target = ResolvePartName(folder, entry.Target);
            if (FileNameOf(target).starts_with(MediaStem)) left.OldMedia.push_back(target);
        } else {
            left.Ids.insert(entry.Id);
        }
    }
    std::erase_if(left.OldMedia, [&](const std::string& media) {
        return PointsAt(relationships, left.Ids, folder, media);
    });
    return left;
}

// The content types, read and scanned.
struct TContentTypes {
    std::string Xml;
    TContentTypesScan Scan;
};

TContentTypes ReadContentTypes(const TZipEntries& package, size_t maxPartBytes) {
    TContentTypes types;
    types.Xml = ReadXmlPart(package, ContentTypesPart, maxPartBytes);
    ParseXmlPart(Kind, types.Xml, ContentTypesPart, types.Scan, &types.Scan.Where);
    if (!types.Scan.IsTypes)
        Refuse("is damaged: its part [Content_Types].xml holds no content types.");
    return types;
}

std::string_view ExtensionOf(const TDocumentPicture& symbol) {
    return symbol.Kind == TPictureKind::Emf ? "emf" : "png";
}

// The symbol's picture part: a name of our own that nothing else in the
// package uses.
std::string NewMediaPart(const TZipEntries& package, const TDocumentPicture& symbol,
                         const std::string& folder, const TMainRelationships& relationships,
                         const TRelationshipsLeft& left, const TContentTypes& types) {
    for (int n = 1;; ++n) {
        const std::string media = folder + "media/" + std::string(MediaStem) +
                                  (n == 1 ? "" : "-" + std::to_string(n)) + "." +
                                  std::string(ExtensionOf(symbol));
        // Nor a name that a relationship that stays points at, part or not.
        const bool targeted = PointsAt(relationships, left.Ids, folder, media);
        if ((!package.Has(media) || left.IsOldMedia(media)) &&
            !types.Scan.Overrides.count(AsciiLower(media)) && !targeted)
            return media;
    }
}

// The Id of the symbol's relationship: past the "rIdN" of those that stay,
// nor one that the text still refers to, though no relationship has it.
std::string NewRelationshipId(const TRelationshipsLeft& left, const TEarlierSymbols& earlier) {
    uint64_t next = 1;
    for (const std::string& id : left.Ids) {
        uint64_t number = 0;
        const std::string_view digits = std::string_view(id).substr(std::min<size_t>(3, id.size()));
        if (!id.starts_with("rId") || digits.empty() || digits.size() > 9) continue;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && end == digits.data() + digits.size())
            next = std::max(next, number + 1);
    }
    while (left.Ids.count("rId" + std::to_string(next)) ||
           earlier.KeptIds.count("rId" + std::to_string(next)))
        ++next;
    return "rId" + std::to_string(next);
}

// The id of the symbol's drawing: past those of the drawings that stay.
uint64_t NewDrawingId(const TDocumentScan& scan, const TEarlierSymbols& earlier) {
    uint64_t drawingId = 1;
    std::set<uint64_t> drawingIds;
    for (const auto& [offset, id] : scan.DrawingIds)
        if (!earlier.Hold(offset)) drawingIds.insert(id);
    if (!drawingIds.empty() && *drawingIds.rbegin() < 0xFFFFFFFF)
        drawingId = *drawingIds.rbegin() + 1;
    while (drawingIds.count(drawingId))
        ++drawingId;
    return drawingId;
}

// The paragraph the symbol goes into: the first outside tables, unless the
// first page may have ended before it; none when the body has none. Word
// processors differ on where a picture anchored in a table cell goes
// (LibreOffice takes "page" as the cell).
const std::optional<TDocumentScan::TParagraph>& SymbolParagraph(const TDocumentScan& scan) {
    return scan.FirstOutsideTables && !scan.FirstOutsideTables->AfterBreak ? scan.FirstOutsideTables
                                                                           : scan.FirstParagraph;
}

// Where the symbol goes on the first page, and the warnings to show.
TStampPlacement PlaceSymbol(const TDocumentScan& scan, const TDocumentPicture& symbol,
                            const TStampPosition& position) {
    TStampPlacement placement = PlaceStamp(scan.Page, symbol.WidthEmu, symbol.HeightEmu, position);
    const std::optional<TDocumentScan::TParagraph>& paragraph = SymbolParagraph(scan);
    if (paragraph &&
        paragraph->Tag.Begin !=
            (scan.FirstOutsideTables ? scan.FirstOutsideTables->Tag.Begin : SIZE_MAX)) {
        placement.Warnings.push_back(
            "The document begins with a table that may fill the first page: the symbol is "
            "anchored in its first cell, where some word processors (LibreOffice, WPS) place it "
            "relative to the cell instead of the page.");
    }
    return placement;
}

TPictureDrawing SymbolDrawing(const TDocumentPicture& symbol, const TStampPlacement& placement,
                              uint64_t drawingId, const std::string& relationshipId,
                              std::string_view media) {
    TPictureDrawing picture;
    picture.Width = symbol.WidthEmu;
    picture.Height = symbol.HeightEmu;
    picture.Id = drawingId;
    picture.Name = StampPictureName;
    picture.Description = "PDF417 document barcode";
    picture.FileName = FileNameOf(media);
    picture.Relationship = relationshipId;
    picture.Anchor = TPageOffset{placement.X, placement.Y};
    return picture;
}

// The main part with the earlier symbols taken out and the symbol put into
// its paragraph (a new first one of the body when it has none), checked
// once more.
std::string StampDocumentPart(const TMainDocument& document, const TEarlierSymbols& earlier,
                              const TPictureDrawing& picture) {
    const TDocumentScan& scan = document.Scan;
    const TPrefixes prefixes(Slice(document.Xml, scan.RootTag));
    const std::string run = PictureRun(prefixes.Names, picture);
    std::vector<TTextEdit> edits;
    if (!prefixes.Declarations.empty()) {
        const size_t at = scan.RootTag.Begin + TagContentEnd(Slice(document.Xml, scan.RootTag));
        edits.push_back({at, at, prefixes.Declarations});
    }
    for (const TXmlSpan& span : earlier.Runs)
        edits.push_back({span.Begin, span.End, ""});
    const std::optional<TDocumentScan::TParagraph>& paragraph = SymbolParagraph(scan);
    if (!paragraph) {
        const std::string name = QualifiedName(prefixes.Names.W, "p");
        edits.push_back(
            InsertAtStart(document.Xml, *scan.BodyTag, "<" + name + ">" + run + "</" + name + ">"));
    } else if (paragraph->PropertiesEnd) {
        edits.push_back({*paragraph->PropertiesEnd, *paragraph->PropertiesEnd, run});
    } else {
        edits.push_back(InsertAtStart(document.Xml, paragraph->Tag, run));
    }
    std::string stamped = Edited(document.Xml, std::move(edits), document.Part);
    TStampedCheck check;
    ParseXmlPart(Kind, stamped, document.Part, check);
    if (check.Pictures != 1)
        Refuse("cannot be stamped: its part " + document.Part + " does not take the symbol.");
    return stamped;
}

// The relationships of the main part with those of the earlier symbols
// taken out and the symbol's added; a new part when it had none.
std::string StampRelationshipsPart(const TMainRelationships& relationships,
                                   const TRelationshipsLeft& left,
                                   const std::string& relationshipId, std::string_view media) {
    const std::string relationship = "Relationship Id=\"" + relationshipId + "\" Type=\"" +
                                     std::string(ImageRelationshipType) + "\" Target=\"media/" +
                                     FileNameOf(media) + "\"/>";
    if (!relationships.Exists) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Relationships xmlns=\"" +
               std::string(PackageRelationshipNs) + "\"><" + relationship + "</Relationships>";
    }
    const TRelationshipsScan& scan = relationships.Scan;
    std::vector<TTextEdit> edits = left.Removals;
    edits.push_back(
        InsertAtEnd(relationships.Xml, scan.RootTag, scan.RootEndTag,
                    "<" + PrefixOfTag(Slice(relationships.Xml, scan.RootTag)) + relationship));
    return Edited(relationships.Xml, std::move(edits), relationships.Part);
}

// The content types with a default for the symbol's extension and, for a
// new relationships part, one for ".rels", where they lack them; none when
// they need neither.
std::optional<std::string> StampContentTypes(const TContentTypes& types,
                                             const TDocumentPicture& symbol,
                                             const TMainRelationships& relationships) {
    const std::string prefix = PrefixOfTag(Slice(types.Xml, types.Scan.RootTag));
    const std::string_view extension = ExtensionOf(symbol);
    std::string defaults;
    if (!types.Scan.Extensions.count(std::string(extension))) {
        defaults += "<" + prefix + "Default Extension=\"" + std::string(extension) +
                    "\" ContentType=\"" +
                    (symbol.Kind == TPictureKind::Emf ? "image/x-emf" : "image/png") + "\"/>";
    }
    if (!relationships.Exists && !types.Scan.Extensions.count("rels") &&
        !types.Scan.Overrides.count(AsciiLower(relationships.Part))) {
        defaults += "<" + prefix +
                    "Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
    }
    if (defaults.empty()) return std::nullopt;
    return Edited(types.Xml, {InsertAtStart(types.Xml, types.Scan.RootTag, defaults)},
                  ContentTypesPart);
}

// A part that the stamp writes, in place of the entry of its name or added.
struct TWrittenPart {
    std::string_view Name;
    std::string_view Content;
};

// The stamped package: every entry in its place, as it is stored unless it
// is written anew, less the pictures of earlier symbols; then the parts
// added.
void WritePackage(TZipWriter& writer, std::string_view docx, const TZipEntries& package,
                  const std::vector<TWrittenPart>& replaced, const TRelationshipsLeft& left,
                  const std::vector<TWrittenPart>& added) {
    uint64_t copied = 0;
    for (size_t i = 0; i < package.Count(); ++i) {
        const std::string_view name = package.Name(i);
        const auto part =
            std::find_if(replaced.begin(), replaced.end(),
                         [&](const TWrittenPart& p) { return SameIgnoringAsciiCase(name, p.Name); });
        if (part != replaced.end()) {
            writer.Add(name, part->Content);
        } else if (!left.IsOldMedia(name)) {
            const TZipRawEntry raw = package.Raw(i);
            copied += raw.Packed.size();
            if (copied > docx.size())
                Refuse("is damaged: the entries of its zip directory overlap.");
            writer.AddRaw(raw);
        }
    }
    for (const TWrittenPart& part : added)
        writer.Add(part.Name, part.Content);
}

// The stamp made into the writer, which holds the stamped package once
// finished; the result's Docx stays empty. The package's entries are not
// copied but borrowed from `docx`, and the main part's text goes before it
// is packed: at most one copy of the package and of that part at a time.
TStampResult StampInto(TZipWriter& writer, std::string_view docx, const TDocumentPicture& symbol,
                       const TStampPosition& position, const TStampLimits& limits) {
    RefuseUnlessPackage(docx, limits);
    const TZipEntries package(docx, Kind);
    TMainDocument document = ReadMainDocument(package, limits);
    const TEarlierSymbols earlier = FindEarlierSymbols(document.Scan);
    const TMainRelationships relationships =
        ReadMainRelationships(package, document.Part, limits.MaxPartBytes);
    const TRelationshipsLeft left = SortOutRelationships(relationships, earlier, document.Folder);
    const TContentTypes types = ReadContentTypes(package, limits.MaxPartBytes);
    const std::string media =
        NewMediaPart(package, symbol, document.Folder, relationships, left, types);
    const std::string relationshipId = NewRelationshipId(left, earlier);

    TStampResult result;
    result.Replaced = !earlier.Runs.empty();
    result.Placement = PlaceSymbol(document.Scan, symbol, position);
    const TPictureDrawing picture = SymbolDrawing(
        symbol, result.Placement, NewDrawingId(document.Scan, earlier), relationshipId, media);
    const std::string stampedDocument = StampDocumentPart(document, earlier, picture);
    std::string().swap(document.Xml);
    const std::string stampedRelationships =
        StampRelationshipsPart(relationships, left, relationshipId, media);
    const std::optional<std::string> stampedTypes = StampContentTypes(types, symbol, relationships);

    std::vector<TWrittenPart> replaced{{document.Part, stampedDocument}};
    std::vector<TWrittenPart> added;
    (relationships.Exists ? replaced : added).push_back({relationships.Part, stampedRelationships});
    if (stampedTypes) replaced.push_back({ContentTypesPart, *stampedTypes});
    added.push_back({media, symbol.Data});
    WritePackage(writer, docx, package, replaced, left, added);
    return result;
}

// Stamps into a package made in pieces and hands them to `write`, which says where they went.
template <typename TWrite>
TStampResult StampAndWrite(std::string_view docx, const TDocumentPicture& symbol,
                           const TStampPosition& position, const TStampLimits& limits,
                           TWrite write) {
    TZipWriter writer(std::time(nullptr));
    TStampResult result = StampInto(writer, docx, symbol, position, limits);
    result.Written = write(writer.FinishInPieces());
    return result;
}

} // namespace

TStampResult StampDocx(std::string_view docx, const TDocumentPicture& symbol,
                       const TStampPosition& position, const TStampLimits& limits) {
    TZipWriter writer(std::time(nullptr));
    TStampResult result = StampInto(writer, docx, symbol, position, limits);
    result.Docx = writer.Finish();
    return result;
}

TStampResult StampDocxTo(const std::filesystem::path& target, std::string_view docx,
                         const TDocumentPicture& symbol, const TStampPosition& position,
                         const TStampLimits& limits) {
    return StampAndWrite(docx, symbol, position, limits,
                         [&](const std::vector<std::string_view>& pieces) {
                             WriteFileWhole(target, pieces, "the document");
                             return target;
                         });
}

TStampResult StampDocxAsNew(const std::filesystem::path& target, std::string_view docx,
                            const TDocumentPicture& symbol, const TStampPosition& position,
                            const TStampLimits& limits) {
    const std::u8string stem = target.stem().u8string();
    const std::u8string extension = target.extension().u8string();
    return StampAndWrite(
        docx, symbol, position, limits, [&](const std::vector<std::string_view>& pieces) {
            return WriteNewFile(
                target.parent_path(), {reinterpret_cast<const char*>(stem.data()), stem.size()},
                {reinterpret_cast<const char*>(extension.data()), extension.size()}, pieces,
                "the document");
        });
}
