// The vocabulary of a workbook's XML parts, in both the transitional and the
// strict form of the format; a part without namespaces, as some small
// generators write it, is read too.
#pragma once

#include "xml_reader.h"

#include <string_view>

// What the table's errors call a package read as a workbook.
inline constexpr std::string_view WorkbookKind = "workbook";

// An element of the spreadsheet markup: <sheet>, <row>, <c>, <si>, <t>, ...
inline bool IsSheetElement(const TXmlName& name, std::string_view local) {
    return name.Local == local &&
           (name.Namespace.empty() ||
            name.Namespace == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
            name.Namespace == "http://purl.oclc.org/ooxml/spreadsheetml/main");
}
