// Which entries of the register a search wants, in what order, and which
// page of them.
#pragma once

#include "register_entry.h"
#include "sql_connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class TRegisterOrder {
    Number,       // by direction, year and ledger number
    Registered,   // as registered
    DocumentDate, // by 成文日期, then as registered
};

struct TRegisterFilter {
    std::optional<TDirection> Direction;
    // Local dates of registration, yyyy-mm-dd, both included; empty: open.
    std::string From;
    std::string To;
    // Fields equal to a value: the field's index in DocumentFieldInfos and
    // its code page 936 bytes.
    std::vector<std::pair<size_t, std::string>> Fields;
    // UTF-8 text found anywhere in the title, the issuing unit, the main
    // recipient, the document number or the barcode number (letters in
    // either case).
    std::string Text;
    TRegisterOrder Order = TRegisterOrder::Number;
    bool Descending = false;
    int64_t Offset = 0;
    int64_t Limit = -1; // -1: every entry
};

// The WHERE clause (empty or " WHERE ...") and its parameters.
struct TSqlCondition {
    std::string Where;
    std::vector<TSqlValue> Params;
};

TSqlCondition ConditionOf(const TRegisterFilter& filter, TSqlDialect dialect);

// " ORDER BY ..." with " LIMIT ... OFFSET ..." as the filter asks.
std::string OrderOf(const TRegisterFilter& filter, TSqlDialect dialect);
