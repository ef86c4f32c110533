// A small writer of well-formed XML into a byte string: elements with their
// attributes, escaped character data. Names are written as given, prefix
// included ("w:p"); namespaces are declared as attributes by the caller.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TXmlWriter {
public:
    using TAttributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    TXmlWriter(); // starts with the XML declaration, standalone
    // Markup to go into a part that is written otherwise: no declaration.
    static TXmlWriter Fragment();

    void Start(std::string_view name, TAttributes attributes = {});
    void Empty(std::string_view name, TAttributes attributes = {});
    // UTF-8 character data, escaped.
    void Text(std::string_view text);
    void End();

    // Closes every open element and hands over the bytes.
    std::string Finish();

private:
    explicit TXmlWriter(std::string start);
    void Open(std::string_view name, TAttributes attributes);

    std::string FOut;
    std::vector<std::string> FElements; // open, innermost last
};

// "prefix:local", or the local name alone for the default namespace (an
// empty prefix).
std::string QualifiedName(std::string_view prefix, std::string_view local);
