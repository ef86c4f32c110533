#include "workbook_parts.h"

#include "table_errors.h"
#include "workbook_names.h"
#include "xml_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view DefaultWorkbook = "xl/workbook.xml";

struct TRelationship {
    std::string Id;
    std::string Type;
    std::string Target;
};

class TRelationshipsReader final : public TXmlHandler {
public:
    std::vector<TRelationship> Found;

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (!IsRelationshipElement(name)) return;
        // A link to outside the package names no part.
        if (attributes.Plain("TargetMode") == "External") return;
        Found.push_back({std::string(attributes.Plain("Id").value_or("")),
                         std::string(attributes.Plain("Type").value_or("")),
                         std::string(attributes.Plain("Target").value_or(""))});
    }
    void EndElement(const TXmlName&) override {}
    void Text(std::string_view) override {}
};

// The first <sheet> of <sheets>, in tab order.
class TFirstSheetReader final : public TXmlHandler {
public:
    std::optional<std::string> Name;
    std::optional<std::string> RelationshipId;

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (Name || !IsSheetElement(name, "sheet")) return;
        Name = attributes.Plain("name").value_or("");
        RelationshipId = attributes.Qualified("id").value_or("");
    }
    void EndElement(const TXmlName&) override {}
    void Text(std::string_view) override {}
};

std::string FolderOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// "xl/workbook.xml" keeps its relationships in "xl/_rels/workbook.xml.rels".
std::string RelationshipsOf(std::string_view part) {
    const std::string folder = FolderOf(part);
    return folder + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

std::vector<TRelationship> ReadRelationships(const TZipEntries& package, std::string_view part,
                                             size_t maxPartBytes) {
    TRelationshipsReader reader;
    const std::string name = RelationshipsOf(part);
    if (package.Has(name)) ParseXmlPart(package.Read(name, maxPartBytes), name, reader);
    return std::move(reader.Found);
}

const TRelationship* FindOfType(const std::vector<TRelationship>& relationships,
                                std::string_view type) {
    for (const TRelationship& relationship : relationships)
        if (IsRelationshipType(relationship.Type, type)) return &relationship;
    return nullptr;
}

// The package's relationships name the workbook part; packages written
// without them keep it at its usual place.
std::string FindWorkbook(const TZipEntries& package, size_t maxPartBytes) {
    // "_rels/.rels": the relationships of the package itself, a part named "".
    const std::vector<TRelationship> relationships = ReadRelationships(package, "", maxPartBytes);
    const TRelationship* document = FindOfType(relationships, "officeDocument");
    const std::string workbook =
        document ? ResolvePartName("", document->Target) : std::string(DefaultWorkbook);
    if (!package.Has(workbook)) {
        throw TTableError("workbook", "is no .xlsx workbook: the package has no workbook part (" +
                                          workbook + ").");
    }
    return workbook;
}

} // namespace

std::string ResolvePartName(std::string_view baseFolder, std::string_view target) {
    const std::string path = target.starts_with('/')
                                 ? std::string(target.substr(1))
                                 : std::string(baseFolder) + std::string(target);
    std::vector<std::string_view> segments;
    const std::string_view whole(path);
    for (size_t at = 0; at <= whole.size();) {
        const size_t slash = std::min(whole.find('/', at), whole.size());
        const std::string_view segment = whole.substr(at, slash - at);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        at = slash + 1;
    }
    std::string name;
    for (const std::string_view segment : segments) {
        if (!name.empty()) name += '/';
        name += segment;
    }
    return name;
}

TWorkbookParts FindWorkbookParts(const TZipEntries& package, size_t maxPartBytes) {
    const std::string workbook = FindWorkbook(package, maxPartBytes);
    TFirstSheetReader sheets;
    ParseXmlPart(package.Read(workbook, maxPartBytes), workbook, sheets);
    if (!sheets.Name) throw TTableError("workbook", "has no worksheet.");

    const std::vector<TRelationship> relationships =
        ReadRelationships(package, workbook, maxPartBytes);
    const std::string folder = FolderOf(workbook);
    TWorkbookParts parts;
    parts.SheetName = *sheets.Name;
    const TRelationship* sheet = nullptr;
    for (const TRelationship& relationship : relationships)
        if (relationship.Id == *sheets.RelationshipId) sheet = &relationship;
    if (!sheet || sheet->Target.empty()) {
        throw TTableError("workbook", "is damaged: its first sheet \"" + parts.SheetName +
                                          "\" names no part of the package.");
    }
    if (!IsRelationshipType(sheet->Type, "worksheet")) {
        throw TTableError(
            "workbook",
            "cannot be read: its first sheet \"" + parts.SheetName + "\" is " +
                (IsRelationshipType(sheet->Type, "chartsheet") ? "a chart" : "no worksheet") +
                ", and the table is read from the first sheet: move "
                "the worksheet with the table to the front.");
    }
    parts.Sheet = ResolvePartName(folder, sheet->Target);
    if (!package.Has(parts.Sheet)) {
        throw TTableError("workbook", "is damaged: the part " + parts.Sheet + " of its sheet \"" +
                                          parts.SheetName + "\" is missing.");
    }
    if (const TRelationship* strings = FindOfType(relationships, "sharedStrings"))
        parts.SharedStrings = ResolvePartName(folder, strings->Target);
    else if (package.Has(folder + "sharedStrings.xml"))
        parts.SharedStrings = folder + "sharedStrings.xml";
    if (!parts.SharedStrings.empty() && !package.Has(parts.SharedStrings))
        parts.SharedStrings.clear();
    return parts;
}
