// Errors about a file read from outside name what was read the same way
// everywhere: "The table ...", "The workbook ..." or "The document ...", with
// the file's name once the file-level reader knows it, whichever reader below
// it raised the error.
#pragma once

#include "exception.h"

#include <cstddef>
#include <string>
#include <string_view>

class TFileError : public Exception {
public:
    // `kind` is "table", "workbook" or "document"; `predicate` follows it: "is damaged: ...".
    TFileError(std::string_view kind, std::string_view predicate);

    // The same error with the source named after the kind, e.g. "\"/data/x.csv\""
    // or "from standard input".
    TFileError Named(std::string_view source) const;

    // The message's parts, for those who word it otherwise.
    const std::string& Kind() const { return FKind; }
    const std::string& Source() const { return FSource; }
    const std::string& Predicate() const { return FPredicate; }

private:
    TFileError(std::string_view kind, std::string_view source, std::string_view predicate);

    std::string FKind;
    std::string FSource;
    std::string FPredicate;
};

// A size as limits are set: "64 MiB", "64 KiB" or "1000 bytes".
std::string ByteSizeText(size_t bytes);
