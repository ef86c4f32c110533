// The vocabulary of a workbook's XML parts, in both the transitional and the
// strict form of the format; a part without namespaces, as some small
// generators write it, is read too.
#pragma once

#include "xml_reader.h"

#include <string_view>

// An element of the spreadsheet markup: <sheet>, <row>, <c>, <si>, <t>, ...
inline bool IsSheetElement(const TXmlName& name, std::string_view local) {
    return name.Local == local &&
           (name.Namespace.empty() ||
            name.Namespace == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
            name.Namespace == "http://purl.oclc.org/ooxml/spreadsheetml/main");
}

// An element of a relationships part: <Relationship>.
inline bool IsRelationshipElement(const TXmlName& name) {
    return name.Local == "Relationship" &&
           (name.Namespace.empty() ||
            name.Namespace == "http://schemas.openxmlformats.org/package/2006/relationships");
}

// Relationship types end alike in both forms ("/worksheet", "/officeDocument").
inline bool IsRelationshipType(std::string_view type, std::string_view last) {
    return type.size() > last.size() && type.ends_with(last) &&
           type[type.size() - last.size() - 1] == '/';
}
