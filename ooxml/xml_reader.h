// The XML parts of a package (a workbook, a document) read with expat,
// refusing what only an attack would hold: a document type declaration (and
// with it every entity, so no "billion laughs") and nesting deeper than any
// office program writes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

struct TXmlName {
    std::string_view Namespace; // empty when none
    std::string_view Local;
};

class TXmlAttributes {
public:
    explicit TXmlAttributes(const char** pairs) : FPairs(pairs) {}

    // The attribute with this local name and no namespace ("r", "t", "Id").
    std::optional<std::string_view> Plain(std::string_view local) const;
    // The attribute with this local name in any namespace ("r:id").
    std::optional<std::string_view> Qualified(std::string_view local) const;
    // Every attribute, in the order of the tag.
    void ForEach(const std::function<void(const TXmlName& name, std::string_view value)>& visit) const;

private:
    std::optional<std::string_view> Find(std::string_view local, bool qualified) const;

    const char** FPairs;
};

class TXmlHandler {
public:
    virtual void StartElement(const TXmlName& name, const TXmlAttributes& attributes) = 0;
    virtual void EndElement(const TXmlName& name) = 0;
    // Text arrives in pieces; a handler joins those it wants.
    virtual void Text(std::string_view text) = 0;

protected:
    ~TXmlHandler() = default;
};

// Deeper than any part an office program writes, far below what would strain
// the stack or the time.
inline constexpr size_t MaxXmlDepth = 64;

// Where the markup that the handler is called for lies in the part, in
// bytes from its start: the whole start tag, the whole end tag (for an empty
// element "<x/>" an empty span at the end of its tag), the text.
struct TXmlSpan {
    size_t Begin = 0;
    size_t End = 0;
};

// Throws TFileError ("The workbook ...", `kind` naming the package) naming
// the part when it is not well-formed, declares a document type or nests too
// deep; what the handler throws passes through. `where`, when given, is set
// before each call of the handler, for a caller that edits the part's text.
void ParseXmlPart(std::string_view kind, std::string_view xml, std::string_view partName,
                  TXmlHandler& handler, TXmlSpan* where = nullptr);
