// A page reader that fails as a decoder can, the way chosen by the first
// pixel of the page it is given (FailingReader in the tests); or, with
// "--file", as a file reader can, page by page as the file's letters say
// (isolated_scan_file_test.cpp).
#include "page_exchange.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

void Answer(const std::string& answer) {
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fflush(stdout);
}

// A crash as the system reports it, a segmentation fault, also under
// AddressSanitizer, which would otherwise catch the signal and abort.
[[noreturn]] void Crash() {
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

[[noreturn]] void Hang() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Each letter of the file is a page: S a symbol ("page N"), C a crash, H a
// hang, G garbage, M a page over memory (its error, then the reader ends), F
// a fault that ends the file. X crashes before the first page, W hangs
// there. The letters may follow a PDF header ("%PDF-\n"), which makes the
// file one that several readers share, each reading every n-th page.
int ReadFile() {
    std::array<char, 5> header;
    if (std::fread(header.data(), 1, header.size(), stdin) != header.size()) return 2;
    uint32_t size = 0;
    std::memcpy(&size, header.data() + 1, sizeof size);
    std::string body(size, '\0');
    if (std::fread(body.data(), 1, size, stdin) != size) return 2;
    const std::optional<TFileRequest> request = ParseFileRequest(body);
    if (!request) return 2;
    std::string pages(64, '\0');
    // From its start: the descriptor's offset is shared with the readers before.
    pages.resize(static_cast<size_t>(::pread(FileDescriptor, pages.data(), pages.size(), 0)));
    if (pages.starts_with("%PDF-\n")) pages.erase(0, 6);
    for (size_t at = 0; at < pages.size(); ++at) {
        const auto page = static_cast<int32_t>(at + 1);
        if (pages[at] == 'X') Crash();
        if (pages[at] == 'W') Hang();
        if (page < request->FirstPage || (page - request->FirstPage) % request->PageStep != 0)
            continue;
        Answer(PageBegunMessage(page));
        switch (pages[at]) {
        case 'S':
            Answer(PageReadMessage(
                page, {{"page " + std::to_string(page), false, {}}},
                request->WithCuts
                    ? std::vector<TSymbolCut>{{{1, 1, {static_cast<uint8_t>(page)}}, {}}}
                    : std::vector<TSymbolCut>{}));
            break;
        case 'C':
            Crash();
        case 'H':
            Hang();
        case 'G':
            Answer("garbage");
            return 0;
        case 'M':
            Answer(PageFailedMessage(page, "page " + std::to_string(page) + " over memory"));
            return 3;
        case 'F':
            Answer(FileFailedMessage("the file is damaged at page " + std::to_string(page)));
            return 0;
        }
    }
    Answer(FileDoneMessage());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == FileModeArgument) return ReadFile();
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
        Crash();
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
