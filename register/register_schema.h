// The register's tables, the same on both servers but for the types of
// bytes and the text index: entries, their later notes' history, and the
// schema's version, which an older register is upgraded from in one
// transaction and a newer one is refused by.
#pragma once

#include "document_fields.h"
#include "sql_connection.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int64_t RegisterSchemaVersion = 1;

// Makes the register's tables in a store that has none, upgrades an older
// register, and checks the version. Throws TStoreError, having written
// nothing, for a register of a newer version or a store that holds
// something else.
void PrepareRegisterSchema(TSqlConnection& connection);

// The column of each field, in DocumentFieldInfos' order: "barcode_number"...
const std::array<std::string, DocumentFieldInfos.size()>& FieldColumns();
