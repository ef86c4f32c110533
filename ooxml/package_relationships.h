// How the parts of an Office Open XML package point at each other: each part
// keeps its relationships in a part of its own beside it ("_rels/"), and the
// package's own relationships name its main part (workbook or document).
#pragma once

#include "xml_reader.h"
#include "zip_entries.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TRelationship {
    std::string Id;
    std::string Type;
    std::string Target;
};

// A <Relationship> element of a relationships part.
bool IsRelationshipElement(const TXmlName& name);

// Relationship types end alike in the transitional and the strict form of the
// formats ("/worksheet", "/officeDocument").
bool IsRelationshipType(std::string_view type, std::string_view last);

// The folder of a part with its slash ("xl/" of "xl/workbook.xml"), or "".
std::string FolderOf(std::string_view part);

// "xl/workbook.xml" keeps its relationships in "xl/_rels/workbook.xml.rels";
// the package itself, the part "", in "_rels/.rels".
std::string RelationshipsOf(std::string_view part);

// The relationships of `part` to other parts of the package (links to outside
// it are left out); none when the part has no relationships part. Reads it
// within `maxPartBytes`.
std::vector<TRelationship> ReadRelationships(const TZipEntries& package, std::string_view part,
                                             size_t maxPartBytes);

// The first relationship of the type ending in `type`, or none.
const TRelationship* FindOfType(const std::vector<TRelationship>& relationships,
                                std::string_view type);

// A relationship's target as a part name: relative to `baseFolder` (such as
// "xl/") unless it starts with "/"; "." and ".." resolved.
std::string ResolvePartName(std::string_view baseFolder, std::string_view target);
