// The marks of the national layout of official documents (GB/T 9704) that a
// single line states: the secrecy mark, the urgency, the document number,
// the release note and the genre word that ends a title. Each reads one
// line (code points) and gives what it states, or none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct TSecrecyMark {
    std::string Level;  // one of SecrecyLevels (UTF-8)
    std::string Period; // "10年", "6个月", "长期", or "" when the mark states none
    // What follows the mark on the line ("特急" when both share it), blanks removed.
    std::u32string Rest;
};

// "秘密★10年", "机密 ★ 1年", "绝密", "秘密☆6个月"; at the start of the line.
std::optional<TSecrecyMark> ReadSecrecyMark(std::u32string_view line);

// The whole line (blanks ignored) is one urgency of UrgencyLevels other than
// "无": "特急", "加急", "特提", "平急", "急件". UTF-8.
std::optional<std::string> ReadUrgencyMark(std::u32string_view line);

// The copy number printed above the secrecy mark: six digits (GB/T 9704 7.2.1).
bool IsCopyNumber(std::u32string_view line);

struct TDocumentNumber {
    // In the standard's form "国办发〔2026〕12号" (the hexagonal brackets, no blanks, ASCII digits).
    std::string Number;
    // Written so already: 〔〕 and no blanks inside.
    bool AsStandard = false;
    // It opens the line (a signer's name may follow it: "签发人：...").
    bool OpensLine = false;
};

// The first document number on the line: a prefix, the year in brackets
// (〔〕, [], ［］, （）, (), 【】), a number and 号, blanks allowed between.
std::optional<TDocumentNumber> ReadDocumentNumber(std::u32string_view line);

struct TReleaseLevel {
    std::string Level; // one of 特定范围, 公开发布, 县团级, 市地师级, 省军级 (UTF-8)
    bool Stated = false; // the note names the level; false when it is inferred ("此件不公开")
};

// "（此件公开发布）", "(此件发至县团级)", "（此件不公开）": the whole line in brackets.
std::optional<TReleaseLevel> ReadReleaseNote(std::u32string_view line);

// The genre word that ends a title (通知, 通报, 决定, 决议, 命令, 令, 公报,
// 公告, 通告, 意见, 报告, 请示, 批复, 议案, 函, 纪要), a bracketed remark
// after it ("（征求意见稿）") allowed. UTF-8.
std::optional<std::string> GenreWordOf(std::u32string_view title);
