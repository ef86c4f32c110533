/*
 * Helpers for editing XML parts in their text. Edits are spliced into the original bytes, and
 * start tags a parser has already found are read for their name, namespace declarations and
 * insertion point. WideEncoding decides whether ASCII may be spliced in at all.
 */
#include "xml_text_edits.h"

#include "ascii_text.h"

#include <algorithm>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<std::string> ApplyTextEdits(std::string_view text, std::vector<TTextEdit> edits) {
    std::stable_sort(edits.begin(), edits.end(), [](const TTextEdit& a, const TTextEdit& b) {
        // Sorts by start. At an equal start an insertion goes before a replacement; otherwise the
        // replacement would move at past the insertion and refuse it. stable_sort keeps the given
        // order among equals.
        return a.Begin < b.Begin || (a.Begin == b.Begin && a.End == a.Begin && b.End != b.Begin);
    });
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (const TTextEdit& edit : edits) {
        // An edit that starts before the previous one ended overlaps it. Two insertions at one
        // place both pass, in the given order.
        if (edit.Begin < at || edit.End < edit.Begin || edit.End > text.size()) return std::nullopt;
        out += text.substr(at, edit.Begin - at);
        out += edit.Text;
        at = edit.End;
    }
    out += text.substr(at);
    return out;
}

std::string_view TagName(std::string_view tag) {
    size_t end = 1;
    while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != '/' && tag[end] != '>')
        ++end;
    // Skips the '<' at index 0: for "<w:p w:rsidR=...>" end stops at the space at index 4, giving
    // "w:p". An empty tag gives an empty name.
    return tag.substr(std::min<size_t>(1, tag.size()), end - std::min<size_t>(1, tag.size()));
}

std::vector<std::pair<std::string, std::string>> NamespaceDeclarations(std::string_view tag) {
    std::vector<std::pair<std::string, std::string>> declarations;
    size_t at = 1 + TagName(tag).size();
    for (;;) {
        while (at < tag.size() && IsSpace(tag[at]))
            ++at;
        if (at >= tag.size() || tag[at] == '/' || tag[at] == '>') break;
        const size_t nameBegin = at;
        while (at < tag.size() && tag[at] != '=' && !IsSpace(tag[at]))
            ++at;
        const std::string_view name = tag.substr(nameBegin, at - nameBegin);
        while (at < tag.size() && (IsSpace(tag[at]) || tag[at] == '='))
            ++at;
        if (at >= tag.size()) break;
        const char quote = tag[at++];
        const size_t valueEnd = std::min(tag.find(quote, at), tag.size());
        const std::string_view value = tag.substr(at, valueEnd - at);
        at = valueEnd + 1;
        // Only xmlns and xmlns:prefix attributes are kept; "xmlns:w" yields the prefix "w".
        if (name == "xmlns")
            declarations.emplace_back("", value);
        else if (name.starts_with("xmlns:"))
            declarations.emplace_back(name.substr(6), value);
    }
    return declarations;
}

size_t TagContentEnd(std::string_view tag) {
    if (tag.size() < 2) return 0;
    // For "<w:br/>" (7 bytes) the place is 5, before "/>"; for "<w:p>" it is 4, before ">".
    return IsEmptyElementTag(tag) ? tag.size() - 2 : tag.size() - 1;
}

bool IsEmptyElementTag(std::string_view tag) {
    return tag.size() >= 2 && tag.ends_with("/>");
}

std::optional<std::string> WideEncoding(std::string_view xml) {
    // A UTF-16 byte order mark in either byte order answers at once. A UTF-8 mark is skipped
    // before the declaration is read.
    if (xml.starts_with("\xFE\xFF") || xml.starts_with("\xFF\xFE")) return "UTF-16";
    if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
    if (!xml.starts_with("<?xml")) return std::nullopt;
    const std::string_view declaration = xml.substr(0, xml.find("?>"));
    const size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    const size_t quote = declaration.find_first_of("\"'", key);
    if (quote == std::string_view::npos) return std::nullopt;
    const size_t end = declaration.find(declaration[quote], quote + 1);
    const std::string_view encoding = declaration.substr(quote + 1, end - quote - 1);
    const std::string lower = AsciiLower(encoding);
    // Compared in lower case, so "UTF-16LE" or "utf-32" match; the name is returned as written.
    if (lower.starts_with("utf-16") || lower.starts_with("utf-32") || lower.starts_with("ucs"))
        return std::string(encoding);
    return std::nullopt;
}
