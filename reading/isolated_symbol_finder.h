// The symbol finder run apart from the program, page by page. The decoder
// (zxing-cpp) is not ours, and the pages come from outside: Debian's 1.4
// reads out of bounds on some damaged pages. In a process of its own
// (trelvanic-page-reader) a fault ends only that process; the program
// reports the page and goes on.
#pragma once

#include "gray_page.h"
#include "symbol_finder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

class TReaderStop;

// FindSymbols(page), run in the page reader program where the system lets a
// program be started beside its threads without copying them (on Windows in
// the program itself). Safe from any thread. `name` and `number` say which
// file and page messages name. Throws Exception "Cannot read page N of
// "name": ...." when the reader could not be started, failed, stopped or
// took longer than a page can.
// `stop` (if any) ends the reader at once, from another thread: an error.
std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number, TReaderStop* stop = nullptr);

// The same with any page reader program and time limit: the tests give one
// that fails as the decoder can.
std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number, const std::filesystem::path& program,
                                              std::chrono::milliseconds limit,
                                              TReaderStop* stop = nullptr);
