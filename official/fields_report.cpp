/*
 * Builds the two reports of a layout reading: a JSON object for programs and an indented text
 * block for people. Both walk DocumentFieldInfos in order and index reading.Proposals and
 * reading.WhyNotRead by the same field position, so those must have an entry for every field. The
 * JSON lists every field, with null where nothing was proposed. The text lists only proposed
 * fields, then the fields reading.NotRead() returns, each with its reason.
 */
#include "fields_report.h"

#include "json_text.h"
#include "unicode_text.h"

#include <cstdio>

namespace {

// One proposal as a JSON object: value, certainty name, reason, then its sources in the order
// given, each with its paragraph number and text. Every string goes through JsonString.
std::string ProposalJson(const TFieldProposal& proposal) {
    std::string json = "{\"value\": " + JsonString(proposal.Text) +
                       ", \"certainty\": " + JsonString(CertaintyName(proposal.Certainty)) +
                       ", \"reason\": " + JsonString(proposal.Reason) + ", \"sources\": [";
    for (size_t s = 0; s < proposal.Sources.size(); ++s) {
        // A separator goes before every source but the first, so the array never has a trailing
        // comma.
        json += (s == 0 ? "" : ", ");
        json += "{\"paragraph\": " + std::to_string(proposal.Sources[s].Paragraph) +
                ", \"text\": " + JsonString(proposal.Sources[s].Text) + "}";
    }
    return json + "]}";
}

// A paragraph's text on one line of the report.
std::string OneLine(std::string text) {
    // Each break or tab becomes exactly one space, so the text keeps its length and stays on one
    // line.
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

} // namespace

std::string FieldsReportJson(std::string_view file, const TLayoutReading& reading) {
    std::string json = "{\"file\": " + JsonString(file) + ",\n \"fields\": {";
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        json += f == 0 ? "\n  " : ",\n  ";
        json += JsonString(DocumentFieldInfos[f].Name) + ": " +
                (reading.Proposals[f] ? ProposalJson(*reading.Proposals[f]) : "null");
    }
    json += "},\n \"not_read\": [";
    // NotRead() is taken once so that "not_read" and "why_not_read" list the same fields in the
    // same order.
    const std::vector<size_t> notRead = reading.NotRead();
    for (size_t i = 0; i < notRead.size(); ++i)
        json += (i == 0 ? "" : ", ") + JsonString(DocumentFieldInfos[notRead[i]].Name);
    json += "],\n \"why_not_read\": {";
    for (size_t i = 0; i < notRead.size(); ++i) {
        json += (i == 0 ? "\n  " : ",\n  ") + JsonString(DocumentFieldInfos[notRead[i]].Name) +
                ": " + JsonString(reading.WhyNotRead[notRead[i]]);
    }
    // An empty list closes as "{}}" right after the key; otherwise a newline and one space go
    // before the closing braces, matching the indent of the keys.
    return json + (notRead.empty() ? "}}\n" : "\n }}\n");
}

std::string FieldsReportText(std::string_view file, const TLayoutReading& reading) {
    std::string text = ShownText(file) + ":\n";
    for (size_t f = 0; f < DocumentFieldInfos.size(); ++f) {
        if (!reading.Proposals[f]) continue;
        const TFieldProposal& proposal = *reading.Proposals[f];
        // The loop below puts six spaces after each newline in the value. It then moves `at` past
        // the seven inserted characters, so the next search starts after them and never finds the
        // same newline again. For example, "A\nB" becomes "A\n      B".
        std::string value = proposal.Text;
        // Continuation lines of a multi-line value stay indented.
        for (size_t at = value.find('\n'); at != std::string::npos; at = value.find('\n', at))
            value.replace(at, 1, "\n      "), at += 7;
        // The label and the value are joined by a full-width colon. Later lines of the value start
        // under the six-space indent of the certainty line.
        text += "  " + std::string(DocumentFieldInfos[f].Label) + "：" + value + "\n";
        // The second line of a field: its certainty label and name in brackets, the reason, then
        // the paragraph numbers of its sources.
        text += "      [" + std::string(CertaintyLabel(proposal.Certainty)) + " " +
                std::string(CertaintyName(proposal.Certainty)) + "] " + proposal.Reason;
        if (!proposal.Sources.empty()) {
            text += " (段落 " + std::to_string(proposal.Sources.front().Paragraph);
            for (size_t s = 1; s < proposal.Sources.size(); ++s)
                text += ", " + std::to_string(proposal.Sources[s].Paragraph);
            text += ")";
        }
        text += "\n";
    }
    const std::vector<size_t> notRead = reading.NotRead();
    if (!notRead.empty()) {
        // Only fields without a proposal are listed here, each reason flattened by OneLine.
        text += "  未读出 (not read):\n";
        for (const size_t f : notRead)
            text += "    " + std::string(DocumentFieldInfos[f].Label) + "：" +
                    OneLine(reading.WhyNotRead[f]) + "\n";
    }
    return text;
}
