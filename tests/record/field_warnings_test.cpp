// Warnings before the symbol goes out: a caret (or the end mark) in a value
// is exactly what makes a record read back lose fields, and a control
// character is named with the picture the document shows for it.
#include "document_record.h"
#include "field_warnings.h"
#include "gbk_codec.h"
#include "record_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives the GBK bytes for a readable UTF-8 literal.
std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8, "test");
}

// A record that needs no warning. Its only special characters are the CR LF breaks in the title
// and the custom field, which are not warned of. Each case then overwrites one field.
TDocumentFields Filled() {
    TDocumentFields fields;
    fields.BarcodeNumber = "2026-0142";
    fields.IssuingUnit = Gbk("省档案局");
    fields.DocumentTitle = Gbk("关于归档的\r\n通知");
    fields.SecrecyLevel = fields.Urgency = Gbk("无");
    fields.DocumentDate = fields.BarcodeDate = "20261212";
    fields.CustomField = Gbk("第一行\r\n第二行");
    return fields;
}

// An expected warning: the field, as a member pointer; its kind; and, for a control warning, the
// control bytes in the order they first appear, each listed once.
struct TWarned {
    std::string TDocumentFields::*Member;
    TFieldWarning::EWhat What;
    std::string Controls;
};

// A table of single-field changes, each paired with the exact warnings it must give. The round
// trip through the parser then checks that a caret warning and an ambiguous read-back go together.
TEST(FieldWarnings, ACaretIsWarnedOfExactlyWhenTheRecordReadBackLosesFields) {
    // 0x815E and 0x817C: GBK characters whose second byte is "^" or "|".
    const std::string trailCaret = "\x81\x5E";
    const std::string trailBar = "\x81\x7C";
    const struct {
        const char* What;
        std::string TDocumentFields::*Member;
        std::string Value;
        std::vector<TWarned> Warned;
    } cases[] = {
        {"plain values", &TDocumentFields::DocumentNumber, Gbk("江南政办发〔2026〕12号"), {}},
        {"a caret in the title", &TDocumentFields::DocumentTitle, "A^B",
         {{&TDocumentFields::DocumentTitle, TFieldWarning::EWhat::Caret, ""}}},
        {"the end mark in the custom field", &TDocumentFields::CustomField, "x^|y",
         {{&TDocumentFields::CustomField, TFieldWarning::EWhat::EndMark, ""}}},
        {"a caret in the barcode number", &TDocumentFields::BarcodeNumber, "0001^",
         {{&TDocumentFields::BarcodeNumber, TFieldWarning::EWhat::Caret, ""}}},
        {"a caret in the secrecy period", &TDocumentFields::SecrecyPeriod, "^",
         {{&TDocumentFields::SecrecyPeriod, TFieldWarning::EWhat::Caret, ""}}},
        {"a character whose second byte is a caret", &TDocumentFields::IssuingUnit,
         trailCaret + trailBar, {}},
        {"a bar alone", &TDocumentFields::MainRecipient, "a|b", {}},
        {"controls, each once", &TDocumentFields::IssuingUnit, "a\x07" "b\x1B\x07\x7F",
         {{&TDocumentFields::IssuingUnit, TFieldWarning::EWhat::Control, "\x07\x1B\x7F"}}},
        {"tabs and the memo's line breaks", &TDocumentFields::DocumentTitle, "a\tb\r\nc", {}},
        {"a caret and a control in one field", &TDocumentFields::ReleaseLevel, "^\x01",
         {{&TDocumentFields::ReleaseLevel, TFieldWarning::EWhat::Caret, ""},
          {&TDocumentFields::ReleaseLevel, TFieldWarning::EWhat::Control, "\x01"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TDocumentFields fields = Filled();
        // The value is set through the member pointer, so one loop covers every kind of field.
        fields.*c.Member = c.Value;
        const std::vector<TFieldWarning> warnings = FindFieldWarnings(fields);
        // Within one field, warnings come in the listed order: the caret warning before the
        // control warning.
        ASSERT_EQ(warnings.size(), c.Warned.size());
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(warnings[i].Field->Member, c.Warned[i].Member);
            EXPECT_EQ(warnings[i].What, c.Warned[i].What);
            EXPECT_EQ(warnings[i].Controls, c.Warned[i].Controls);
        }
        // The record keeps the bytes; read back, it is ambiguous exactly when a
        // caret was warned of.
        const std::string record = BuildDocumentRecord(fields);
        // Warnings never change the bytes, so the value is found unchanged inside the built
        // record.
        EXPECT_NE(record.find(c.Value), std::string::npos);
        // Any warning that is not about controls counts as a caret here, whether it is a Caret or
        // an EndMark warning.
        const bool caret = std::any_of(warnings.begin(), warnings.end(), [](const TFieldWarning& w) {
            return w.What != TFieldWarning::EWhat::Control;
        });
        // The check runs both ways. A caret or end mark makes the record ambiguous, while trail
        // bytes 5E or 7C inside GBK characters, a bar on its own, and controls warn of no caret
        // and leave the record readable.
        EXPECT_EQ(ParseDocumentRecord(record).Ambiguous, caret);
    }
}

// The barcode number holding "^|" gives a single end-mark text, not a caret text as well. The
// texts follow field order, so the barcode number comes before the issuing unit.
TEST(FieldWarnings, TheTextNamesTheFieldByItsLabelAndTheCharacter) {
    TDocumentFields fields = Filled();
    fields.BarcodeNumber = "0001^|";
    fields.IssuingUnit = "a\x07";
    const std::vector<std::string> texts = RecordFieldWarnings(fields);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"条码编号\" holds the end mark \"^|\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("loses fields"), std::string::npos) << texts[0];
    // The control is named by its escape and by the Unicode control picture the document shows for
    // it.
    EXPECT_NE(texts[1].find("\"发文单位\" holds the control character(s) \\x07 (shown as \u2407)"),
              std::string::npos)
        << texts[1];
    // A record needing no warning gives no text at all.
    EXPECT_TRUE(RecordFieldWarnings(Filled()).empty());
}

} // namespace
