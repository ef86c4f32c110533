// The namespaces and relationship types of Office Open XML that the Word
// documents we write, read and stamp are made of.
#pragma once

#include <string_view>

namespace ooxml {

inline constexpr std::string_view WordNs =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// The same vocabulary in Strict OOXML.
inline constexpr std::string_view StrictWordNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr std::string_view RelationshipNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view DrawingNs =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view GraphicNs =
    "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view PictureNs =
    "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view PackageRelationshipNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view ContentTypesNs =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view ImageRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

} // namespace ooxml
