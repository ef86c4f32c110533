// Reading a document barcode record back into its fields: the inverse of
// BuildDocumentRecord, for the office that receives the paper.
#pragma once

#include "document_fields.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct TParsedRecord {
    // Code page 936 bytes as the record holds them; a field not read is empty.
    TDocumentFields Fields;
    // By DocumentFieldInfos: whether the field was read with certainty.
    std::array<bool, DocumentFieldInfos.size()> Read{};
    // A caret or bar inside a value leaves the positions open to more than
    // one reading; only the fields that every reading agrees on are read.
    bool Ambiguous = false;
    // What did not match the record's format, in English, UTF-8; none for a
    // record as the window builds it.
    std::vector<std::string> Problems;
};

// Never throws for any bytes: whatever can be read is read, the rest is
// reported in Problems.
TParsedRecord ParseDocumentRecord(std::string_view record);

// The record as UTF-8 text for a person to look at: code page 936 decoded,
// control characters but CR and LF and every byte that is not valid code
// page 936 shown as \xNN.
std::string RecordText(std::string_view record);
