#include "xml_writer.h"

#include <utility>

namespace {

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

TXmlWriter::TXmlWriter() {
    Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

void TXmlWriter::Open(std::string_view name, TAttributes attributes) {
    Out += '<';
    Out += name;
    for (const auto& [key, value] : attributes) {
        Out += ' ';
        Out += key;
        Out += "=\"";
        AppendEscaped(Out, value, true);
        Out += '"';
    }
}

void TXmlWriter::Start(std::string_view name, TAttributes attributes) {
    Open(name, attributes);
    Out += '>';
    Elements.emplace_back(name);
}

void TXmlWriter::Empty(std::string_view name, TAttributes attributes) {
    Open(name, attributes);
    Out += "/>";
}

void TXmlWriter::Text(std::string_view text) {
    AppendEscaped(Out, text, false);
}

void TXmlWriter::End() {
    Out += "</";
    Out += Elements.back();
    Out += '>';
    Elements.pop_back();
}

std::string TXmlWriter::Finish() {
    while (!Elements.empty())
        End();
    return std::move(Out);
}
