// The symbol finder run apart from the program, page by page. The decoder
// (zxing-cpp) is not ours, and the pages come from outside: Debian's 1.4
// reads out of bounds on some damaged pages. In a child process of its own a
// fault ends only that child; the program reports the page and goes on.
#pragma once

#include "gray_page.h"
#include "symbol_finder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// FindSymbols(page), run in a child process where the system has them (on
// Windows in the program itself). Only for a program with no other thread:
// the child is a copy of the calling thread alone, and a lock another thread
// held at that moment would stay locked in it. `name` and `number` say which
// file and page messages name. Throws Exception "Cannot read page N of "name": ...."
// when the reader failed, stopped or took longer than a page can.
std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number);

using TSymbolFinder = std::function<std::vector<TFoundSymbol>(const TGrayPage&)>;

// The same with any finder and time limit: the tests give one that fails as
// the decoder can.
std::vector<TFoundSymbol> FindSymbolsIsolated(const TGrayPage& page, std::string_view name,
                                              int32_t number, const TSymbolFinder& finder,
                                              std::chrono::milliseconds limit);
