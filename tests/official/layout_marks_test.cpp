// The single marks of the layout and the dates, one line at a time.
#include "chinese_date.h"
#include "layout_marks.h"
#include "layout_text.h"

#include <gtest/gtest.h>

namespace {

// Reads a date from UTF-8 by first splitting it into code points, the form every reader in this
// file takes.
std::optional<std::string> Date(std::string_view utf8) {
    return ReadChineseDate(CodePoints(utf8));
}

TEST(ChineseDate, ReadsArabicAndChineseNumerals) {
    // Dates come out as eight digits, year then month then day, with month and day zero-padded:
    // 1月9日 gives 20260109.
    EXPECT_EQ(Date("2026年12月11日"), "20261211");
    // Full-width digits and blanks around the numbers are accepted.
    EXPECT_EQ(Date("２０２６年１月９日"), "20260109");
    EXPECT_EQ(Date(" 2026 年 1 月 9 日 "), "20260109");
    // Zero may be written 〇, ○ or 零. Tens may be written 十, 十X or X十Y, so 十一 is 11 and 二十 is 20.
    EXPECT_EQ(Date("二〇二六年十二月十一日"), "20261211");
    EXPECT_EQ(Date("二○二六年十一月二十日"), "20261120");
    EXPECT_EQ(Date("二零二六年一月三十一日"), "20260131");
    EXPECT_EQ(Date("二〇二六年十月十日"), "20261010");
    // 29 February is accepted in 2024 but refused in 2026 below, so leap years are checked.
    EXPECT_EQ(Date("二〇二四年二月二十九日"), "20240229");
    EXPECT_EQ(Date("二〇二六年二月二十一日"), "20260221");
}

TEST(ChineseDate, RefusesWhatIsNoDay) {
    // Each of these is refused: a day or month that doesn't exist or is out of range, text before
    // or after the date, other separators, a missing day, numeral kinds mixed within the year, an
    // early year, nothing at all, and a doubled 十.
    for (const char* text : {"2026年2月29日", "2026年13月1日", "2026年0月1日", "2026年1月32日",
                             "二〇二六年十三月一日", "二〇二六年三十二月一日", "二〇二六年一月四十日",
                             "2026年12月11日印发", "自2026年1月1日起施行", "2026-12-11", "2026年12月",
                             "二〇二6年1月1日", "1800年1月1日", "", "年月日", "二〇二六年一月十十日"})
        EXPECT_FALSE(Date(text)) << text;
}

TEST(LayoutMarks, SecrecyMark) {
    // Level and period are split at the ★, and blanks around it are allowed.
    auto mark = ReadSecrecyMark(CodePoints("秘密★10年"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Level, "秘密");
    EXPECT_EQ(mark->Period, "10年");
    mark = ReadSecrecyMark(CodePoints("机密 ★ 6个月"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Period, "6个月");
    mark = ReadSecrecyMark(CodePoints("绝密"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Level, "绝密");
    EXPECT_EQ(mark->Period, "");
    // Rest holds what follows the mark on its line, here an urgency mark after an ideographic
    // space, so both marks can come from one line.
    mark = ReadSecrecyMark(CodePoints("秘密★1年　特急"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(ReadUrgencyMark(mark->Rest), "特急");
    // A level word that opens a sentence is not a mark.
    EXPECT_FALSE(ReadSecrecyMark(CodePoints("秘密工作要严格管理。")));
    EXPECT_FALSE(ReadSecrecyMark(CodePoints("无")));
}

TEST(LayoutMarks, UrgencyAndCopyNumber) {
    for (const char* urgency : {"特急", "加急", "特提", "平急", "急件"})
        EXPECT_EQ(ReadUrgencyMark(CodePoints(std::string(" ") + urgency)), urgency);
    EXPECT_FALSE(ReadUrgencyMark(CodePoints("无")));
    EXPECT_FALSE(ReadUrgencyMark(CodePoints("-------")));
    EXPECT_FALSE(ReadUrgencyMark(CodePoints("特急件处理")));
    // Six digits make a copy number; five do not.
    EXPECT_TRUE(IsCopyNumber(CodePoints("000012")));
    EXPECT_FALSE(IsCopyNumber(CodePoints("00012")));
}

TEST(LayoutMarks, DocumentNumberInEveryBracket) {
    struct TCase {
        const char* Line;
        const char* Number;
        bool Standard;
    };
    // Each bracket form, and blanks inside, give the number written with 〔〕 and no blanks.
    // AsStandard is true only where the line already used 〔〕 without blanks; full-width digits are
    // normalised without counting against it.
    for (const TCase& c : {TCase{"国办发〔2026〕12号", "国办发〔2026〕12号", true},
                           TCase{"国办发[2026]12号", "国办发〔2026〕12号", false},
                           TCase{"国办发［2026］12号", "国办发〔2026〕12号", false},
                           TCase{"国办发（2026）12号", "国办发〔2026〕12号", false},
                           TCase{"国办发(2026)12号", "国办发〔2026〕12号", false},
                           TCase{"国办发 〔 2026 〕 12 号", "国办发〔2026〕12号", false},
                           TCase{"国办发〔２０２６〕１２号", "国办发〔2026〕12号", true}}) {
        const auto number = ReadDocumentNumber(CodePoints(c.Line));
        ASSERT_TRUE(number) << c.Line;
        EXPECT_EQ(number->Number, c.Number) << c.Line;
        EXPECT_EQ(number->AsStandard, c.Standard) << c.Line;
        EXPECT_TRUE(number->OpensLine) << c.Line;
    }
    // Text after the number, such as the signer, is kept out of Number.
    const auto signed_ = ReadDocumentNumber(CodePoints("苏政发〔2026〕3号　　　签发人：张三"));
    ASSERT_TRUE(signed_);
    EXPECT_EQ(signed_->Number, "苏政发〔2026〕3号");
    // A number cited inside a sentence is still found, but OpensLine is false.
    const auto cited = ReadDocumentNumber(CodePoints("根据《通知》（国发〔2020〕1号）要求"));
    ASSERT_TRUE(cited);
    EXPECT_FALSE(cited->OpensLine);
    // The issuer's prefix, a four-digit year and a serial number are all required.
    EXPECT_FALSE(ReadDocumentNumber(CodePoints("〔2026〕12号")));
    EXPECT_FALSE(ReadDocumentNumber(CodePoints("国办发〔26〕12号")));
    EXPECT_FALSE(ReadDocumentNumber(CodePoints("国办发〔2026〕号")));
}

TEST(LayoutMarks, ReleaseNote) {
    // Half-width and full-width parentheses are both accepted. Without parentheses the line is not
    // a note.
    EXPECT_EQ(ReadReleaseNote(CodePoints("（此件公开发布）"))->Level, "公开发布");
    EXPECT_EQ(ReadReleaseNote(CodePoints("(此件发至县团级)"))->Level, "县团级");
    EXPECT_EQ(ReadReleaseNote(CodePoints("（此件发至市地师级）"))->Level, "市地师级");
    EXPECT_EQ(ReadReleaseNote(CodePoints("（此件发至省军级）"))->Level, "省军级");
    // 不公开 gives the level 特定范围 with Stated false, since that level is derived rather than written
    // in the note.
    const auto hidden = ReadReleaseNote(CodePoints("（此件不公开）"));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->Level, "特定范围");
    EXPECT_FALSE(hidden->Stated);
    EXPECT_FALSE(ReadReleaseNote(CodePoints("（联系人：张三）")));
    EXPECT_FALSE(ReadReleaseNote(CodePoints("此件公开发布")));
}

TEST(LayoutMarks, GenreWordEndsATitle) {
    // The genre word is the last one of the title, found after skipping a trailing parenthetical
    // such as a draft note.
    EXPECT_EQ(GenreWordOf(CodePoints("关于印发《办法》的通知")), "通知");
    EXPECT_EQ(GenreWordOf(CodePoints("关于表彰先进集体的决定")), "决定");
    EXPECT_EQ(GenreWordOf(CodePoints("关于商请提供资料的函")), "函");
    EXPECT_EQ(GenreWordOf(CodePoints("中华人民共和国主席令")), "令");
    EXPECT_EQ(GenreWordOf(CodePoints("关于加强管理的意见（征求意见稿）")), "意见");
    EXPECT_EQ(GenreWordOf(CodePoints("专题会议纪要")), "纪要");
    // A genre word alone is not a title, and a title without a known genre word gives nothing.
    EXPECT_FALSE(GenreWordOf(CodePoints("通知")));
    EXPECT_FALSE(GenreWordOf(CodePoints("项目周例会记录")));
}

TEST(LayoutText, Blanks) {
    // TidyBlanks trims both ends and drops blanks next to Chinese characters, but keeps a single
    // blank between Latin words.
    EXPECT_EQ(Utf8Of(TidyBlanks(CodePoints("  国 务　院  "))), "国务院");
    EXPECT_EQ(Utf8Of(TidyBlanks(CodePoints("关于 ABC  Plan 的通知"))), "关于ABC Plan的通知");
    // A byte that is not valid UTF-8 becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(Utf8Of(CodePoints("\xFF" "a")), "\xEF\xBF\xBD" "a");
}

} // namespace
