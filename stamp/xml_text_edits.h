// Changes to an XML part made in its text, at places a parse has found, so
// that everything else in it stays as it was, byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Replaces the bytes [Begin, End) with Text (an insertion when they are equal).
struct TTextEdit {
    size_t Begin = 0;
    size_t End = 0;
    std::string Text;
};

// The text with the edits made; edits at the same place in the order
// given. Returns none when two edits overlap or one reaches past the end.
std::optional<std::string> ApplyTextEdits(std::string_view text, std::vector<TTextEdit> edits);

// The qualified name of a start tag ("w:p" of "<w:p w:rsidR=\"1\">"), and
// the namespace declarations on it as (prefix, namespace) pairs, the prefix
// empty for the default namespace. For a tag a parser has found well-formed.
std::string_view TagName(std::string_view tag);
std::vector<std::pair<std::string, std::string>> NamespaceDeclarations(std::string_view tag);

// Where to put attributes or content into a start tag that a parser has
// found: before its "/>" or ">"; and whether it is an empty element.
size_t TagContentEnd(std::string_view tag);
bool IsEmptyElementTag(std::string_view tag);

// The encoding of a part whose text is not ASCII where ASCII is (UTF-16, as
// its byte order mark shows or its declaration states), into which ASCII
// markup cannot be inserted; none for UTF-8 and the like, which office
// programs write.
std::optional<std::string> WideEncoding(std::string_view xml);
