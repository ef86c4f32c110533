// Records read back into their fields: every record the window builds comes
// back whole, a caret inside a value is reported instead of guessed, and a
// damaged or foreign record is read as far as it can be and described.
#include "document_record.h"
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

// The values a fresh window starts with: no secrecy, no urgency, and the same eight-digit date for
// the document and the barcode.
TDocumentFields StartFields() {
    TDocumentFields fields;
    fields.SecrecyLevel = fields.Urgency = Gbk("无");
    fields.DocumentDate = fields.BarcodeDate = "20261212";
    return fields;
}

// Every field is given a value, and the title and custom field span two lines with CR LF.
TDocumentFields FilledFields() {
    TDocumentFields fields = StartFields();
    fields.BarcodeNumber = "2026-0142";
    fields.IssuingUnit = Gbk("江南省人民政府办公厅");
    fields.DocumentType = Gbk("通知");
    fields.DocumentNumber = Gbk("江南政办发〔2026〕12号");
    fields.MainRecipient = Gbk("各市人民政府，省政府各部门");
    fields.DocumentTitle = Gbk("关于做好年度档案归档工作的\r\n通知");
    fields.SecrecyLevel = Gbk("秘密");
    fields.SecrecyPeriod = Gbk("10年");
    fields.Urgency = Gbk("特急");
    fields.ReleaseLevel = Gbk("县团级");
    fields.BarcodeMaker = Gbk("省档案局");
    fields.CustomField = Gbk("第一行\r\n第二行");
    return fields;
}

// Returns the labels whose Read flag equals read, in DocumentFieldInfos order. Passing false lists
// the fields that were left unread.
std::vector<std::string> ReadLabels(const TParsedRecord& parsed, bool read) {
    std::vector<std::string> labels;
    for (size_t i = 0; i < DocumentFieldInfos.size(); ++i)
        if (parsed.Read[i] == read) labels.emplace_back(DocumentFieldInfos[i].Label);
    return labels;
}

// Compares every field through the member pointers in DocumentFieldInfos, so a field added there
// is covered too.
bool SameFields(const TDocumentFields& a, const TDocumentFields& b) {
    return std::all_of(
        DocumentFieldInfos.begin(), DocumentFieldInfos.end(),
        [&](const TDocumentFieldInfo& info) { return a.*info.Member == b.*info.Member; });
}

TEST(ParseDocumentRecordTest, WhatTheWindowBuildsComesBackWhole) {
    struct Case {
        const char* Name;
        TDocumentFields Fields;
    };
    std::vector<Case> cases{{"the start window", StartFields()},
                            {"filled, multi-line values keep CR LF", FilledFields()},
                            {"all empty", TDocumentFields{}}};
    // The record joins the level and its period in one position, as the next test shows, so the
    // parser has to split them by the list of levels. Each listed level is tried with no period, a
    // count of years, and a word.
    for (const std::string_view level : SecrecyLevels) {
        for (const char* period : {"", "10年", "长期"}) {
            TDocumentFields fields = StartFields();
            fields.SecrecyLevel = Gbk(std::string(level));
            fields.SecrecyPeriod = Gbk(period);
            cases.push_back({"a secrecy level and its period", fields});
        }
    }
    // 乛 (81 5E) and 亅 (81 7C) end in the bytes of "^" and "|".
    TDocumentFields trail = StartFields();
    // Trail bytes that equal the separator bytes must not be taken as separators.
    trail.IssuingUnit = "\x81\x5E\x81\x7C";
    trail.CustomField = "\x81\x7C";
    cases.push_back({"characters whose second byte is a caret or a bar", trail});
    TDocumentFields largest = StartFields();
    // A long custom field, so that a large record also makes the round trip.
    largest.CustomField = std::string(1072, 'x');
    cases.push_back({"a large record", largest});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string record = BuildDocumentRecord(c.Fields);
        const TParsedRecord parsed = ParseDocumentRecord(record);
        // The streamed message runs only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(parsed.Problems.empty()) << parsed.Problems.front();
        EXPECT_FALSE(parsed.Ambiguous);
        EXPECT_EQ(ReadLabels(parsed, false), std::vector<std::string>{});
        EXPECT_TRUE(SameFields(parsed.Fields, c.Fields));
        // Building again from the parsed fields gives the same bytes, so the parser normalizes
        // nothing.
        EXPECT_EQ(BuildDocumentRecord(parsed.Fields), record);
    }
}

// A level that is not on the list cannot be split from its period. The joined text becomes the
// level, the period stays empty, one problem names it, and the bytes still rebuild unchanged.
TEST(ParseDocumentRecordTest, ALevelOffTheListIsKeptWholeAndReported) {
    TDocumentFields fields = StartFields();
    fields.SecrecyLevel = Gbk("内部");
    fields.SecrecyPeriod = Gbk("五年");
    const std::string record = BuildDocumentRecord(fields);
    const TParsedRecord parsed = ParseDocumentRecord(record);
    EXPECT_EQ(GbkToUtf8(parsed.Fields.SecrecyLevel, ""), "内部五年");
    EXPECT_EQ(parsed.Fields.SecrecyPeriod, "");
    ASSERT_EQ(parsed.Problems.size(), 1u);
    EXPECT_NE(parsed.Problems[0].find("\"内部五年\" is none of"), std::string::npos)
        << parsed.Problems[0];
    EXPECT_EQ(BuildDocumentRecord(parsed.Fields), record);
}

// A caret in a value adds a position; the window's fixed lists pin down the
// fields that no reading can move, and only those are read.
TEST(ParseDocumentRecordTest, ACaretInAValueIsReportedAndOnlyCertainFieldsAreRead) {
    struct Case {
        const char* Name;
        std::string TDocumentFields::*Member;
        std::vector<std::string> Unread;
    };
    // A caret in the custom field leaves the fields from 成文日期 onward unread. A caret in the title
    // leaves everything from 条码编号 to the title unread. The secrecy and urgency fields between them
    // are read in both cases.
    const Case cases[] = {
        {"in the custom field",
         &TDocumentFields::CustomField,
         {"成文日期", "发布层次", "条码制作单位", "条码制作日期", "自定义字段"}},
        {"in the title",
         &TDocumentFields::DocumentTitle,
         {"条码编号", "发文单位", "文种或刊名", "文号或期号", "主送单位", "文件标题"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDocumentFields fields = FilledFields();
        fields.*c.Member = "a^b";
        const TParsedRecord parsed = ParseDocumentRecord(BuildDocumentRecord(fields));
        EXPECT_TRUE(parsed.Ambiguous);
        EXPECT_EQ(ReadLabels(parsed, false), c.Unread);
        for (size_t i = 0; i < DocumentFieldInfos.size(); ++i) {
            const std::string& got = parsed.Fields.*DocumentFieldInfos[i].Member;
            // Read fields equal what was built. Unread ones stay empty and are never guessed.
            EXPECT_EQ(got, parsed.Read[i] ? fields.*DocumentFieldInfos[i].Member : "")
                << DocumentFieldInfos[i].Label;
        }
        ASSERT_EQ(parsed.Problems.size(), 1u);
        EXPECT_NE(parsed.Problems[0].find("ambiguous"), std::string::npos);
    }
}

TEST(ParseDocumentRecordTest, DamagedOrForeignRecordsAreReadAsFarAsTheyGoAndDescribed) {
    const std::string good = BuildDocumentRecord(FilledFields());
    // The fields that follow the version header, reused to build the damaged variants.
    const std::string body = good.substr(std::string("GB0626-2005^").size());
    struct Case {
        const char* Name;
        std::string Record;
        std::string Problem;
        size_t FieldsRead;
    };
    // FieldsRead counts the fields that can still be taken. A wrong version, a missing end,
    // trailing bytes or a byte outside code page 936 still leave all 14 fields read, while too few
    // positions or foreign text yield fewer.
    const Case cases[] = {
        {"another version", "GB0626-2099^" + body, "begins with \"GB0626-2099\"", 14},
        {"no end", good.substr(0, good.size() - 2), "does not end with \"^|\"", 14},
        {"bytes after the end", good + "XY", "2 bytes follow the end", 14},
        {"too few positions", "GB0626-2005^0001^" + Gbk("办公厅") + "^|", "holds 2 positions", 2},
        {"not a record", "PDF417 BARCODE", "not a document barcode record", 0},
        {"empty", "", "not a document barcode record", 0},
        {"not code page 936", "GB0626-2005^\xFF" + body.substr(body.find('^')),
         "byte offset 12 (0xFF)", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TParsedRecord parsed = ParseDocumentRecord(c.Record);
        ASSERT_FALSE(parsed.Problems.empty());
        // A problem is matched by a phrase inside any of the texts, because a damaged record may
        // give more than one.
        const bool named =
            std::any_of(parsed.Problems.begin(), parsed.Problems.end(), [&](const std::string& p) {
                return p.find(c.Problem) != std::string::npos;
            });
        EXPECT_TRUE(named) << parsed.Problems.front();
        EXPECT_EQ(static_cast<size_t>(std::count(parsed.Read.begin(), parsed.Read.end(), true)),
                  c.FieldsRead);
    }
    // Under another version header the values themselves still come through; the issuing unit
    // stands in for all of them.
    EXPECT_EQ(ParseDocumentRecord("GB0626-2099^" + body).Fields.IssuingUnit,
              FilledFields().IssuingUnit);
}

// GBK text is shown readable and CR LF is kept as it is. Control bytes, bytes outside code page
// 936, and a lead byte cut off at the end become \x escapes with uppercase hex digits.
TEST(RecordTextTest, ShowsTheRecordAsTextAndOddBytesAsEscapes) {
    EXPECT_EQ(RecordText(Gbk("GB0626-2005^无^") + "\r\n\x01\xFF|"),
              "GB0626-2005^无^\r\n\\x01\\xFF|");
    EXPECT_EQ(RecordText("\x81"), "\\x81") << "half a character at the end";
}

} // namespace
