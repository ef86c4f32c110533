// A page reader that fails as a decoder can, the way chosen by the first
// pixel of the page it is given (FailingReader in the tests).
#include "page_exchange.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

void Answer(const std::string& answer) {
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fflush(stdout);
}

} // namespace

int main() {
    std::array<char, PageRequestHeaderSize> header;
    if (std::fread(header.data(), 1, header.size(), stdin) != header.size()) return 2;
    std::optional<TGrayPage> page = PageOfRequestHeader(header);
    if (!page) return 2;
    // Gone before the page is sent: the sender must not be ended by it.
    if (std::fread(page->Pixels.data(), 1, 1, stdin) == 1 && page->Pixels[0] == 7) return 0;
    if (std::fread(page->Pixels.data() + 1, 1, page->Pixels.size() - 1, stdin) !=
        page->Pixels.size() - 1)
        return 2;
    switch (page->Pixels[0]) {
    case 1:
        std::raise(SIGSEGV);
        break;
    case 2:
        std::abort();
    case 3:
        ::_exit(3);
    case 4:
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    case 5:
        Answer(ErrorAnswer("The page's pixels do not match its size"));
        break;
    case 6:
        Answer(SymbolsAnswer({{"ABC", false, {}}}).substr(0, 5));
        break;
    }
    return 0;
}
