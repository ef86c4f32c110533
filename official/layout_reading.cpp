/*
 * Turns a certainty into its JSON name or its label for people, picks which fields of
 * DocumentFieldInfos a layout can state, lists those left unread, and copies a reading's proposed
 * values into a set of fields.
 */
#include "layout_reading.h"

// Guarded and any value outside the enum both reach the final return, so the result is never
// empty.
std::string_view CertaintyName(TCertainty certainty) {
    switch (certainty) {
    case TCertainty::Certain:
        return "certain";
    case TCertainty::Likely:
        return "likely";
    case TCertainty::Guessed:
        break;
    }
    return "guessed";
}

std::string_view CertaintyLabel(TCertainty certainty) {
    switch (certainty) {
    case TCertainty::Certain:
        return "确定";
    case TCertainty::Likely:
        return "较可靠";
    case TCertainty::Guessed:
        break;
    }
    return "推测";
}

// An index past DocumentFieldInfos is no layout field; otherwise the field's member pointer is
// compared with the four that are never proposed.
bool IsLayoutField(size_t field) {
    if (field >= DocumentFieldInfos.size()) return false;
    const auto member = DocumentFieldInfos[field].Member;
    return member != &TDocumentFields::BarcodeNumber && member != &TDocumentFields::BarcodeMaker &&
           member != &TDocumentFields::BarcodeDate && member != &TDocumentFields::CustomField;
}

// Only Proposals is checked, so a field marked in NotStated is listed here too.
std::vector<size_t> TLayoutReading::NotRead() const {
    std::vector<size_t> fields;
    for (size_t field = 0; field < Proposals.size(); ++field)
        if (IsLayoutField(field) && !Proposals[field]) fields.push_back(field);
    return fields;
}

// The GBK Value is what gets written; a field without a proposal keeps what `start` had.
TDocumentFields WithProposals(TDocumentFields start, const TLayoutReading& reading) {
    for (size_t field = 0; field < reading.Proposals.size(); ++field)
        if (reading.Proposals[field])
            start.*DocumentFieldInfos[field].Member = reading.Proposals[field]->Value;
    return start;
}
