// Workbooks made by hand, part by part, for what a spreadsheet program does
// not write on request: inline strings, gaps, other layouts of the package,
// damaged and hostile parts. Zipped by the document core's writer.
#pragma once

#include "zip_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table_test {

using TParts = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view MainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view RelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

inline std::string SheetXml(std::string_view sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
           std::string(MainNamespace) + "\"><sheetData>" + std::string(sheetData) +
           "</sheetData></worksheet>";
}

inline std::string SharedStringsXml(std::string_view items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" +
           std::string(MainNamespace) + "\">" + std::string(items) + "</sst>";
}

inline std::string Relationship(std::string_view id, std::string_view type,
                                std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(RelationshipType) +
           std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
}

inline std::string RelationshipsXml(std::string_view relationships) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(relationships) + "</Relationships>";
}

// <sheet> elements ("<sheet name=... r:id=.../>") into a workbook part.
inline std::string WorkbookXml(std::string_view sheets) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" +
           std::string(MainNamespace) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets>" +
           std::string(sheets) + "</sheets></workbook>";
}

// A workbook of one sheet, "Sheet1", whose <sheetData> holds `sheetData`;
// the shared strings part only when `sharedStrings` (its <si> items) is given.
inline TParts Workbook(std::string_view sheetData,
                       std::optional<std::string_view> sharedStrings = std::nullopt) {
    std::string workbookRelationships = Relationship("rId1", "worksheet", "worksheets/sheet1.xml");
    if (sharedStrings)
        workbookRelationships += Relationship("rId2", "sharedStrings", "sharedStrings.xml");
    TParts parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         RelationshipsXml(Relationship("rId1", "officeDocument", "xl/workbook.xml"))},
        {"xl/workbook.xml", WorkbookXml("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>")},
        {"xl/_rels/workbook.xml.rels", RelationshipsXml(workbookRelationships)},
        {"xl/worksheets/sheet1.xml", SheetXml(sheetData)},
    };
    if (sharedStrings) parts.emplace_back("xl/sharedStrings.xml", SharedStringsXml(*sharedStrings));
    return parts;
}

// The parts with one replaced, added, or (with no content) removed.
inline TParts With(TParts parts, std::string_view name,
                   std::optional<std::string> content = std::nullopt) {
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    if (content) parts.emplace_back(std::string(name), std::move(*content));
    return parts;
}

inline std::string Zip(const TParts& parts) {
    TZipWriter writer(0);
    for (const auto& [name, content] : parts)
        writer.Add(name, content);
    return writer.Finish();
}

// Fields of one entry's headers, as a damaged or hostile package has them
// (offsets within the local header and the central directory entry).
struct TZipField {
    size_t Local;
    size_t Central;
    size_t Width;
};
inline constexpr TZipField ZipFlags{6, 8, 2};
inline constexpr TZipField ZipMethod{8, 10, 2};
inline constexpr TZipField ZipCrc{14, 16, 4};
inline constexpr TZipField ZipSize{22, 24, 4};

inline void PatchZip(std::string& zip, std::string_view entry, TZipField field, uint32_t value) {
    const auto get = [&](size_t at, size_t width) {
        uint32_t v = 0;
        for (size_t i = width; i-- > 0;)
            v = (v << 8) | static_cast<uint8_t>(zip[at + i]);
        return v;
    };
    const auto put = [&](size_t at) {
        for (size_t i = 0; i < field.Width; ++i)
            zip[at + i] = static_cast<char>(value >> (8 * i));
    };
    const size_t end = zip.size() - 22; // the writer adds no comment
    for (size_t at = get(end + 16, 4); at < end;) {
        const size_t nameLength = get(at + 28, 2);
        if (std::string_view(zip).substr(at + 46, nameLength) == entry) {
            put(at + field.Central);
            put(get(at + 42, 4) + field.Local);
            return;
        }
        at += 46 + nameLength + get(at + 30, 2) + get(at + 32, 2);
    }
}

} // namespace table_test
