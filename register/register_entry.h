// An entry of the office's register (收发文登记簿): one document sent or
// received, its ledger number, when, by whom and from where it was
// registered, the record exactly as made or read and its fields, and what the
// clerk notes later. Entries are never removed; a change of a later note
// keeps the value it replaced in the entry's history.
#pragma once

#include "record_parser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TDirection { Sent, Received };

// "sent" or "received", as files and the command line name them.
std::string_view DirectionName(TDirection direction);
std::optional<TDirection> DirectionOfName(std::string_view name);

// Where a registration came from.
enum class TSourceKind {
    Export,  // the export document: the main window, trelvanic-cli document
    Batch,   // a row of a batch table
    Stamp,   // a symbol stamped into the clerk's document
    Scan,    // a symbol read from a scan or PDF page
    Scanner, // a handheld scanner
    Command, // a record file given to trelvanic-cli register add
};

std::string_view SourceKindName(TSourceKind kind);
std::optional<TSourceKind> SourceKindOfName(std::string_view name);

struct TEntrySource {
    TSourceKind Kind = TSourceKind::Command;
    // UTF-8 as messages show it: the scan, the table, the stamped document,
    // the record file; empty where there is none.
    std::string File;
    int64_t Page = 0; // of a scan, from 1; 0 where there is none
    int64_t Row = 0;  // of a table, from 1; 0 where there is none
};

// What a caller asks to register.
struct TNewEntry {
    TDirection Direction = TDirection::Received;
    std::string Record; // the record's bytes, exactly
    TEntrySource Source;
};

struct TRegisterEntry {
    int64_t Id = 0; // 序号: the entry's place in the register, both directions
    TDirection Direction = TDirection::Received;
    // The ledger number (收文编号, 发文编号): per direction and year, from 1,
    // without gaps.
    int64_t Year = 0;
    int64_t Serial = 0;
    std::string RegisteredAt; // local time with its offset: 2026-12-13T09:30:05+08:00
    std::string RegisteredBy; // UTF-8
    TEntrySource Source;
    std::string Record;
    // The fields, which of them were read with certainty, the ambiguity and
    // the problems, as the record's parser gave them when registered.
    TParsedRecord Parsed;
    // The entry this one repeats, when the clerk registered it again.
    std::optional<int64_t> RepeatOf;
    std::string SignedBy; // 签收人, UTF-8
    std::string Handling; // 办理情况, UTF-8
};

// "2026-0001": the year and the serial, at least four digits.
std::string LedgerNumber(const TRegisterEntry& entry);

// A later note changed: what it was, what it became, when and by whom.
struct THistoryItem {
    std::string ChangedAt;
    std::string ChangedBy;
    std::string What; // "signed_by" or "handling"
    std::string Before;
    std::string After;
};
