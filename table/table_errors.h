// Errors about a table name what was read the same way everywhere: "The
// table ..." or "The workbook ...", with the file's name once the file-level
// reader knows it, whichever reader below it raised the error.
#pragma once

#include "exception.h"

#include <cstddef>
#include <string>
#include <string_view>

class TTableError : public Exception {
public:
    // `kind` is "table" or "workbook"; `predicate` follows it: "is damaged: ...".
    TTableError(std::string_view kind, std::string_view predicate);

    // The same error with the source named after the kind, e.g. "\"/data/x.csv\""
    // or "from standard input".
    TTableError Named(std::string_view source) const;

private:
    TTableError(std::string_view kind, std::string_view source, std::string_view predicate);

    std::string Kind;
    std::string Predicate;
};

// A size as limits are set: "64 MiB", "64 KiB" or "1000 bytes".
std::string ByteSizeText(size_t bytes);
