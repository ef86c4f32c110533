// What a document's layout states about its fields: for each field a
// proposed value, where it was read (paragraph and its text) and how sure
// the reading is; and for each field that could not be read, why.
#pragma once

#include "document_fields.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TCertainty {
    Certain, // the layout states it where the standard puts it, in its form
    Likely,  // stated, but in a place or a form that leaves some doubt
    Guessed, // inferred from what is there, to be checked by the clerk
};

// "certain", "likely", "guessed": the names in JSON.
std::string_view CertaintyName(TCertainty certainty);
// "确定", "较可靠", "推测": as people read it.
std::string_view CertaintyLabel(TCertainty certainty);

struct TFieldSource {
    size_t Paragraph = 0; // from 1, in reading order (tables and text boxes included)
    std::string Text;     // the paragraph's text, UTF-8
};

struct TFieldProposal {
    std::string Value; // as the window's field holds it: GBK, lines joined by CR LF
    std::string Text;  // the same value as UTF-8, lines joined by LF
    TCertainty Certainty = TCertainty::Guessed;
    std::string Reason; // a short English sentence
    std::vector<TFieldSource> Sources;
};

// The fields that a layout states: every field but the barcode's own
// (BarcodeNumber, BarcodeMaker, BarcodeDate) and CustomField, which are
// never proposed.
bool IsLayoutField(size_t field);

struct TLayoutReading {
    // By the index of DocumentFieldInfos.
    std::array<std::optional<TFieldProposal>, DocumentFieldInfos.size()> Proposals;
    // Why a layout field was not read ("" for a field read or never proposed).
    std::array<std::string, DocumentFieldInfos.size()> WhyNotRead;
    // A field not read because the document cannot state it: nothing is
    // missing (保密期限 of a document that bears no secrecy mark).
    std::array<bool, DocumentFieldInfos.size()> NotStated{};

    // The layout fields not read, in the order of DocumentFieldInfos.
    std::vector<size_t> NotRead() const;
};

// `start` with every proposed value put in.
TDocumentFields WithProposals(TDocumentFields start, const TLayoutReading& reading);
