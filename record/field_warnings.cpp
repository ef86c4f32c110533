/*
 * Looks through each field value for what the record or the document treats apart: a '^', a '^'
 * followed by '|', and bytes that IsInvisibleControl accepts. The trail byte of each GBK two-byte
 * character is skipped. FindFieldWarnings gives at most two warnings a field, in
 * DocumentFieldInfos order. FieldWarningText words each warning, and RecordFieldWarnings chains
 * the two.
 */
#include "field_warnings.h"

#include "unicode_text.h"

#include <cstdio>

namespace {

// GBK: a lead byte and its trail, which may be 0x5E ("^") or 0x7C ("|")
// without being one.
bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Each control as \xNN and the picture the document shows for it.
std::string ControlNames(const std::string& controls) {
    std::string names;
    for (const char c : controls) {
        const auto byte = static_cast<unsigned char>(c);
        char name[8];
        // Two upper-case hex digits: byte 9 gives \x09.
        std::snprintf(name, sizeof name, "\\x%02X", byte);
        names += (names.empty() ? "" : ", ") + std::string(name) + " (shown as ";
        AppendUtf8(names, ControlPicture(byte));
        names += ")";
    }
    return names;
}

} // namespace

std::vector<TFieldWarning> FindFieldWarnings(const TDocumentFields& fields) {
    std::vector<TFieldWarning> warnings;
    for (const TDocumentFieldInfo& info : DocumentFieldInfos) {
        const std::string& value = fields.*info.Member;
        bool caret = false, endMark = false;
        std::string controls;
        for (size_t i = 0; i < value.size(); ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            // A lead byte takes its trail with it, so a trail of 0x5E or 0x7C raises nothing. A
            // lead byte that is the value's last byte falls through to the tests below.
            if (IsLeadByte(c) && i + 1 < value.size()) {
                ++i;
            } else if (c == '^') {
                caret = true;
                // Once a '^' is seen right before a '|', the field's one warning is EndMark
                // instead of Caret.
                endMark = endMark || (i + 1 < value.size() && value[i + 1] == '|');
            } else if (IsInvisibleControl(c) && controls.find(value[i]) == std::string::npos) {
                controls += value[i];
            }
        }
        if (caret)
            warnings.push_back({&info, endMark ? TFieldWarning::EWhat::EndMark
                                               : TFieldWarning::EWhat::Caret, {}});
        if (!controls.empty())
            warnings.push_back({&info, TFieldWarning::EWhat::Control, controls});
    }
    return warnings;
}

std::string FieldWarningText(const TFieldWarning& warning) {
    const std::string field = "The field \"" + std::string(warning.Field->Label) + "\" holds ";
    switch (warning.What) {
    case TFieldWarning::EWhat::Caret:
    case TFieldWarning::EWhat::EndMark:
        return field +
               (warning.What == TFieldWarning::EWhat::EndMark ? "the end mark \"^|\""
                                                              : "a caret \"^\"") +
               ", which separates the record's fields: the symbol carries it as it is, but an "
               "office reading it back loses fields (the barcode number among them). Leave "
               "it out unless the receiving office expects it.";
    case TFieldWarning::EWhat::Control:
        break;
    }
    // A control warning lists every byte it found, joined by commas.
    return field + "the control character(s) " + ControlNames(warning.Controls) +
           ", which no text shows: the symbol carries them as they are, the document shows "
           "their pictures.";
}

// Empty when no field has anything to warn of.
std::vector<std::string> RecordFieldWarnings(const TDocumentFields& fields) {
    std::vector<std::string> texts;
    for (const TFieldWarning& warning : FindFieldWarnings(fields))
        texts.push_back(FieldWarningText(warning));
    return texts;
}
