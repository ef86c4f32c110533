// trelvanic-page-reader: the symbols of the one page given on standard input,
// answered on standard output (page_exchange.h). The decoder (zxing-cpp) is
// not ours and the pages come from outside: run here, a decoder that fails on
// a damaged page ends this process, and the program that asked reports the
// page and goes on.
#include "page_exchange.h"
#include "symbol_finder.h"

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace {

// A request cut short or malformed, or an answer that could not be written.
constexpr int NoAnswer = 2;

} // namespace

int main() {
    std::array<char, PageRequestHeaderSize> header;
    if (std::fread(header.data(), 1, header.size(), stdin) != header.size()) return NoAnswer;
    std::optional<TGrayPage> page = PageOfRequestHeader(header);
    if (!page ||
        std::fread(page->Pixels.data(), 1, page->Pixels.size(), stdin) != page->Pixels.size())
        return NoAnswer;
    std::string answer;
    try {
        answer = SymbolsAnswer(FindSymbols(*page));
    } catch (const std::exception& error) {
        answer = ErrorAnswer(error.what());
    }
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() ||
        std::fflush(stdout) != 0)
        return NoAnswer;
    return 0;
}
