/*
 * Runs expat over one XML part and turns its callbacks into calls on a TXmlHandler, with names
 * split into namespace and local part. ParseXmlPart creates the parser, binds a TParse to it as
 * user data and feeds the text in pieces. The static callbacks recover that TParse, track depth
 * and position, and forward each event through Guard, which keeps the first exception and stops
 * the parser. DOCTYPE and entity declarations are refused, and after parsing a kept exception is
 * rethrown before any expat error is reported.
 */
#include "xml_reader.h"

#include "file_error.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

// Expanded names come as "namespace|local".
constexpr char Separator = '|';

TXmlName SplitName(const char* name) {
    const std::string_view full(name);
    // A local name cannot hold the separator but a namespace URI may, so the split uses the last
    // one.
    const size_t bar = full.rfind(Separator);
    // A name without the separator has no namespace, as with an unprefixed attribute.
    if (bar == std::string_view::npos) return {{}, full};
    return {full.substr(0, bar), full.substr(bar + 1)};
}

// Expat is C: nothing may unwind through it, so what a callback throws is
// kept, the parser stopped, and the exception thrown again once it returns.
struct TParse {
    XML_Parser Parser = nullptr;
    TXmlHandler& Handler;
    std::string_view Kind;
    std::string_view PartName;
    size_t Depth = 0;
    std::exception_ptr Failure;
    TXmlSpan* Where = nullptr;

    // Writes the byte span of the current event into Where when the caller asked for it. Expat's
    // index counts from the start of the whole input across pieces, and a negative index or count,
    // given when there is no current event, becomes 0.
    void Locate() {
        if (!Where) return;
        const XML_Index begin = XML_GetCurrentByteIndex(Parser);
        const int count = XML_GetCurrentByteCount(Parser);
        Where->Begin = begin < 0 ? 0 : static_cast<size_t>(begin);
        Where->End = Where->Begin + (count < 0 ? 0 : static_cast<size_t>(count));
    }

    // Once a failure is kept, every later event is ignored; XML_StopParser makes the current
    // XML_Parse return an error, which ends the feeding loop.
    template <typename F> void Guard(F&& call) {
        if (Failure) return;
        try {
            call();
        } catch (...) {
            Failure = std::current_exception();
            XML_StopParser(Parser, XML_FALSE);
        }
    }

    // Throws inside Guard, so the refusal takes the same kept-and-rethrown path as a handler's
    // exception.
    void Refuse(std::string_view what) {
        Guard([&] {
            throw TFileError(Kind, "cannot be read: its part " + std::string(PartName) + " " +
                                       std::string(what) + ".");
        });
    }
};

TParse& Of(void* data) {
    return *static_cast<TParse*>(data);
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    TParse& parse = Of(data);
    // Depth is raised before the check, so the element that first exceeds MaxXmlDepth is refused
    // and never reaches the handler.
    if (++parse.Depth > MaxXmlDepth) {
        parse.Refuse("nests elements deeper than " + std::to_string(MaxXmlDepth) +
                     " levels, which no " + std::string(parse.Kind) + " does");
        return;
    }
    parse.Locate();
    parse.Guard([&] { parse.Handler.StartElement(SplitName(name), TXmlAttributes(attributes)); });
}

void OnEnd(void* data, const XML_Char* name) {
    TParse& parse = Of(data);
    // Lowered on every end tag, so siblings do not add up and only nesting counts against the
    // limit.
    --parse.Depth;
    parse.Locate();
    parse.Guard([&] { parse.Handler.EndElement(SplitName(name)); });
}

void OnText(void* data, const XML_Char* text, int length) {
    TParse& parse = Of(data);
    parse.Locate();
    parse.Guard([&] { parse.Handler.Text(std::string_view(text, static_cast<size_t>(length))); });
}

void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Of(data).Refuse("declares a document type (DOCTYPE), which no " + std::string(Of(data).Kind) +
                    " does and which is "
                    "refused as a way to attack the reader");
}

void OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
              const XML_Char*, const XML_Char*, const XML_Char*) {
    Of(data).Refuse("declares an entity, which no " + std::string(Of(data).Kind) +
                    " does and which is refused as a way "
                    "to attack the reader");
}

} // namespace

// A qualified lookup wants an attribute in a namespace and a plain one wants an attribute without
// one, so Plain("Id") skips a namespaced attribute with the local name Id. The pairs are expat's
// null-terminated name and value array, and a null array finds nothing.
std::optional<std::string_view> TXmlAttributes::Find(std::string_view local, bool qualified) const {
    for (const char** pair = FPairs; pair && *pair; pair += 2) {
        const TXmlName name = SplitName(pair[0]);
        if (name.Local == local && name.Namespace.empty() != qualified) return pair[1];
    }
    return std::nullopt;
}

void TXmlAttributes::ForEach(
    const std::function<void(const TXmlName& name, std::string_view value)>& visit) const {
    for (const char** pair = FPairs; pair && *pair; pair += 2)
        visit(SplitName(pair[0]), pair[1]);
}

std::optional<std::string_view> TXmlAttributes::Plain(std::string_view local) const {
    return Find(local, false);
}

std::optional<std::string_view> TXmlAttributes::Qualified(std::string_view local) const {
    return Find(local, true);
}

void ParseXmlPart(std::string_view kind, std::string_view xml, std::string_view partName,
                  TXmlHandler& handler, TXmlSpan* where) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, Separator), &XML_ParserFree);
    if (!parser) throw TFileError(kind, "cannot be read: out of memory for its XML.");
    // parse lives in this stack frame, so the pointer the callbacks receive is valid only while
    // parsing here.
    TParse parse{parser.get(), handler, kind, partName, 0, nullptr, where};
    XML_SetUserData(parser.get(), &parse);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    XML_SetEntityDeclHandler(parser.get(), OnEntity);
    // External parameter entities are never parsed.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // In pieces, so that expat's own buffer stays small whatever the part's size.
    constexpr size_t piece = size_t{1} << 20;
    XML_Status status = XML_STATUS_OK;
    size_t at = 0;
    // Example: a 2.5 MiB part goes in as 1 MiB, 1 MiB and 0.5 MiB, and only the last call is
    // marked final; an empty part still gets one zero-length final call, so expat reports that it
    // has no root element.
    do {
        const size_t length = std::min(piece, xml.size() - at);
        const bool last = at + length == xml.size();
        status = XML_Parse(parser.get(), xml.data() + at, static_cast<int>(length), last);
        at += length;
    } while (status == XML_STATUS_OK && at < xml.size());

    // Checked first, because a stopped parser also returns an error status that would otherwise be
    // reported as malformed XML.
    if (parse.Failure) std::rethrow_exception(parse.Failure);
    if (status != XML_STATUS_OK) {
        throw TFileError(kind, "is damaged: its part " + std::string(partName) +
                                   " is not well-formed XML (line " +
                                   std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                   XML_ErrorString(XML_GetErrorCode(parser.get())) + ").");
    }
}
