/*
 * Finds, reads and resolves the relationships of Office Open XML package parts. A part's name
 * gives the name of its relationships part; that part is parsed by a handler that collects the
 * internal links; a type is matched by its last path segment; and a target is turned into a part
 * name relative to the folder of the part that points at it.
 */
#include "package_relationships.h"

#include "ooxml_names.h"

#include <algorithm>

namespace {

// Collects one relationship per matching start element; an absent Id, Type or Target becomes "".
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

} // namespace

bool IsRelationshipElement(const TXmlName& name) {
    // Accepts the element in no namespace as well as in the package relationships namespace.
    return name.Local == "Relationship" &&
           (name.Namespace.empty() || name.Namespace == ooxml::PackageRelationshipNs);
}

bool IsRelationshipType(std::string_view type, std::string_view last) {
    // The character before `last` must be a slash, so "image" matches ".../relationships/image"
    // but not a type ending in "xmlimage"; a type equal to `last` has no slash before it and
    // fails.
    return type.size() > last.size() && type.ends_with(last) &&
           type[type.size() - last.size() - 1] == '/';
}

std::string FolderOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    // "word/document.xml" gives "word/"; "document.xml" and "" give "".
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string RelationshipsOf(std::string_view part) {
    const std::string folder = FolderOf(part);
    // "word/document.xml" gives "word/_rels/document.xml.rels"; the empty part gives
    // "_rels/.rels".
    return folder + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

std::vector<TRelationship> ReadRelationships(const TZipEntries& package, std::string_view part,
                                             size_t maxPartBytes) {
    TRelationshipsReader reader;
    const std::string name = RelationshipsOf(part);
    // A part without a relationships part yields an empty list; one that is present but malformed
    // throws from ParseXmlPart.
    if (package.Has(name))
        ParseXmlPart(package.Kind(), package.Read(name, maxPartBytes), name, reader);
    return std::move(reader.Found);
}

const TRelationship* FindOfType(const std::vector<TRelationship>& relationships,
                                std::string_view type) {
    for (const TRelationship& relationship : relationships)
        if (IsRelationshipType(relationship.Type, type)) return &relationship;
    return nullptr;
}

std::string ResolvePartName(std::string_view baseFolder, std::string_view target) {
    // A leading slash makes the target absolute within the package, so the base folder is ignored.
    const std::string path = target.starts_with('/')
                                 ? std::string(target.substr(1))
                                 : std::string(baseFolder) + std::string(target);
    std::vector<std::string_view> segments;
    const std::string_view whole(path);
    // Running up to size() inclusive lets the last segment, which has no slash after it, be taken
    // when find returns npos. Example: "word/" with "../media/image1.png" gives segments word,
    // then ".." removes it, then media and image1.png, so the name is "media/image1.png"; a ".."
    // with nothing left to remove is dropped.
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
