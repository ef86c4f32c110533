/*
 * Builds XML text by appending to one string: Start writes a start tag and pushes its name on a
 * stack of open elements, End pops the innermost name and writes its end tag, and Empty and Text
 * append without touching the stack. Finish closes whatever is still open, innermost first, and
 * moves the bytes out, so the writer holds nothing usable after it.
 */
#include "xml_writer.h"

#include <utility>

namespace {

// '>' is escaped everywhere, so "]]>" never appears in text. A carriage return is always written
// as a reference, because a parser turns a raw one into a line feed even outside attributes.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Kept as they are only outside attributes, where a parser would
        // normalise them to blanks.
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

TXmlWriter::TXmlWriter()
    : TXmlWriter("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") {}

TXmlWriter::TXmlWriter(std::string start) : FOut(std::move(start)) {}

TXmlWriter TXmlWriter::Fragment() {
    return TXmlWriter(std::string());
}

// Leaves the tag open so that Start can add '>' and Empty can add "/>". Attribute values are
// escaped, but names and keys are written as given.
void TXmlWriter::Open(std::string_view name, TAttributes attributes) {
    FOut += '<';
    FOut += name;
    for (const auto& [key, value] : attributes) {
        FOut += ' ';
        FOut += key;
        FOut += "=\"";
        AppendEscaped(FOut, value, true);
        FOut += '"';
    }
}

void TXmlWriter::Start(std::string_view name, TAttributes attributes) {
    Open(name, attributes);
    FOut += '>';
    FElements.emplace_back(name);
}

void TXmlWriter::Empty(std::string_view name, TAttributes attributes) {
    Open(name, attributes);
    FOut += "/>";
}

void TXmlWriter::Text(std::string_view text) {
    AppendEscaped(FOut, text, false);
}

// Closes the innermost element that Start opened, so a Start must come before it.
void TXmlWriter::End() {
    FOut += "</";
    FOut += FElements.back();
    FOut += '>';
    FElements.pop_back();
}

std::string TXmlWriter::Finish() {
    while (!FElements.empty())
        End();
    return std::move(FOut);
}

// For example, ("w", "p") gives "w:p" and ("", "p") gives "p".
std::string QualifiedName(std::string_view prefix, std::string_view local) {
    std::string name(prefix);
    if (!name.empty()) name += ':';
    name += local;
    return name;
}
