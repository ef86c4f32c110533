/*
 * Locates the parts of an .xlsx package that reading its first sheet needs. FindWorkbook follows
 * the package's relationships to the workbook part, or falls back to the usual path.
 * TFirstSheetReader takes the first <sheet> and the date system from that part. The workbook's own
 * relationships then map the sheet's r:id to a part. Shared strings and styles are located from
 * the same relationships and left empty when the package lacks them, while a missing or
 * non-worksheet first sheet throws.
 */
#include "workbook_parts.h"

#include "file_error.h"
#include "package_relationships.h"
#include "workbook_names.h"
#include "xml_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view DefaultWorkbook = "xl/workbook.xml";

// The first <sheet> of <sheets>, in tab order, and the date system of
// <workbookPr>.
class TFirstSheetReader final : public TXmlHandler {
public:
    std::optional<std::string> Name;
    std::optional<std::string> RelationshipId;
    bool Date1904 = false;

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (IsSheetElement(name, "workbookPr")) {
            // Only "1" or "true" turn the 1904 system on; an absent or other value keeps the 1900
            // one.
            const std::string_view date1904 = attributes.Plain("date1904").value_or("");
            Date1904 = date1904 == "1" || date1904 == "true";
        }
        // Once a name is set, later <sheet> elements are ignored, so document order decides which
        // sheet is first.
        if (Name || !IsSheetElement(name, "sheet")) return;
        // An unnamed sheet still counts as found, with an empty name, and a missing id becomes an
        // empty string that is compared below like any other.
        Name = attributes.Plain("name").value_or("");
        RelationshipId = attributes.Qualified("id").value_or("");
    }
    void EndElement(const TXmlName&) override {}
    void Text(std::string_view) override {}
};

// The package's relationships name the workbook part; packages written
// without them keep it at its usual place.
std::string FindWorkbook(const TZipEntries& package, size_t maxPartBytes) {
    // "_rels/.rels": the relationships of the package itself, a part named "".
    const std::vector<TRelationship> relationships = ReadRelationships(package, "", maxPartBytes);
    const TRelationship* document = FindOfType(relationships, "officeDocument");
    const std::string workbook =
        document ? ResolvePartName("", document->Target) : std::string(DefaultWorkbook);
    if (!package.Has(workbook)) {
        throw TFileError(WorkbookKind, "is no .xlsx workbook: the package has no workbook part (" +
                                           workbook + ").");
    }
    return workbook;
}

} // namespace

TWorkbookParts FindWorkbookParts(const TZipEntries& package, size_t maxPartBytes) {
    const std::string workbook = FindWorkbook(package, maxPartBytes);
    TFirstSheetReader sheets;
    ParseXmlPart(WorkbookKind, package.Read(workbook, maxPartBytes), workbook, sheets);
    if (!sheets.Name) throw TFileError(WorkbookKind, "has no worksheet.");

    const std::vector<TRelationship> relationships =
        ReadRelationships(package, workbook, maxPartBytes);
    const std::string folder = FolderOf(workbook);
    TWorkbookParts parts;
    parts.SheetName = *sheets.Name;
    parts.Date1904 = sheets.Date1904;
    const TRelationship* sheet = nullptr;
    // There is no break, so the last relationship with a matching id is the one kept.
    for (const TRelationship& relationship : relationships)
        if (relationship.Id == *sheets.RelationshipId) sheet = &relationship;
    // An empty target is treated the same as an id that no relationship has.
    if (!sheet || sheet->Target.empty()) {
        throw TFileError(WorkbookKind, "is damaged: its first sheet \"" + parts.SheetName +
                                           "\" names no part of the package.");
    }
    if (!IsRelationshipType(sheet->Type, "worksheet")) {
        throw TFileError(
            WorkbookKind,
            "cannot be read: its first sheet \"" + parts.SheetName + "\" is " +
                (IsRelationshipType(sheet->Type, "chartsheet") ? "a chart" : "no worksheet") +
                ", and the table is read from the first sheet: move "
                "the worksheet with the table to the front.");
    }
    parts.Sheet = ResolvePartName(folder, sheet->Target);
    if (!package.Has(parts.Sheet)) {
        throw TFileError(WorkbookKind, "is damaged: the part " + parts.Sheet + " of its sheet \"" +
                                           parts.SheetName + "\" is missing.");
    }
    // Without a sharedStrings relationship, a sharedStrings.xml in the workbook part's folder is
    // still tried.
    if (const TRelationship* strings = FindOfType(relationships, "sharedStrings"))
        parts.SharedStrings = ResolvePartName(folder, strings->Target);
    else if (package.Has(folder + "sharedStrings.xml"))
        parts.SharedStrings = folder + "sharedStrings.xml";
    // A named part that the package does not hold is cleared rather than thrown on, so the sheet
    // is read as if the workbook had no shared strings.
    if (!parts.SharedStrings.empty() && !package.Has(parts.SharedStrings))
        parts.SharedStrings.clear();
    if (const TRelationship* styles = FindOfType(relationships, "styles"))
        parts.Styles = ResolvePartName(folder, styles->Target);
    // Styles are cleared the same way when the named part is absent.
    if (!parts.Styles.empty() && !package.Has(parts.Styles)) parts.Styles.clear();
    return parts;
}
