// What the symbol finder's own process (trelvanic-page-reader) is given and
// gives back: a page, then the symbols found on it or the finder's error.
// Both ends are the same build, so numbers go in the machine's byte order.
#pragma once

#include "gray_page.h"
#include "symbol_finder.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A request is this header (width and height, 32 bits each), then the
// page's pixels, sent as they are.
constexpr size_t PageRequestHeaderSize = 8;
std::array<char, PageRequestHeaderSize> PageRequestHeader(const TGrayPage& page);

// The page a header announces, its pixels allocated for the request's rest;
// nothing for a size no reader gives.
std::optional<TGrayPage> PageOfRequestHeader(const std::array<char, PageRequestHeaderSize>& header);

// The answer: 'S' and each symbol's length, bytes, '1' when they are in the
// ECI protocol's form or '0', and corners, or 'E' and
// the finder's message.
std::string SymbolsAnswer(const std::vector<TFoundSymbol>& symbols);
std::string ErrorAnswer(std::string_view message);

struct TPageAnswer {
    std::vector<TFoundSymbol> Symbols;
    std::optional<std::string> Error;
};

// Nothing when the answer is cut short or malformed.
std::optional<TPageAnswer> ParsePageAnswer(std::string_view answer);
