// trelvanic-page-reader: the symbols of the one page given on standard input,
// answered on standard output (page_exchange.h); or, started with "--file",
// the pages of the file open as descriptor 3, each read and searched in turn
// and answered as it is done. The file readers and the decoder (poppler,
// libtiff, libjpeg, libpng, zxing-cpp) are not ours and the files come from
// outside: run here, one that fails on a damaged page ends this process, and
// the program that asked reports the page and goes on. The program holds
// this process within the memory of the scan limits (setrlimit) and ends it
// when a page or the file takes too long.
#include "exception.h"
#include "file_error.h"
#include "page_exchange.h"
#include "scan_pages.h"
#include "scan_source.h"
#include "symbol_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#ifndef _WIN32
#include <sys/mman.h>
#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A request cut short or malformed, or an answer that could not be written.
constexpr int NoAnswer = 2;
// Ended after a page the reader could not finish (out of memory): the
// program starts another reader after that page.
constexpr int PageAbandoned = 3;

// A request is the limits and a file name; no name is this long.
constexpr uint32_t MaxRequestBytes = 1 << 20;

// Cuts sent for thumbnails are shrunk to at most this: the window shows
// them in 360 x 220.
constexpr int64_t MaxCutPixels = int64_t{4} << 20;

int ReadPage() {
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

#ifndef _WIN32

bool Say(const std::string& message) {
    return std::fwrite(message.data(), 1, message.size(), stdout) == message.size() &&
           std::fflush(stdout) == 0;
}

std::optional<TFileRequest> ReadRequest() {
    std::array<char, 5> header;
    if (std::fread(header.data(), 1, header.size(), stdin) != header.size() ||
        header[0] != static_cast<char>(EReaderSays::Request))
        return std::nullopt;
    uint32_t size = 0;
    std::memcpy(&size, header.data() + 1, sizeof size);
    if (size > MaxRequestBytes) return std::nullopt;
    std::string body(size, '\0');
    if (std::fread(body.data(), 1, size, stdin) != size) return std::nullopt;
    return ParseFileRequest(body);
}

// The system's bound behind the decoders' own: memory for the whole process
// (a page above it fails its allocation), and processor time a little past
// the file's wall-clock time, for a program that could not end this one.
// Under AddressSanitizer or ThreadSanitizer the address space holds their
// shadow memory, terabytes reserved at start: there the decoders' own bounds
// are the only ones.
void LimitThisProcess(const TScanLimits& limits) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlimit memory{limits.ReaderBytes, limits.ReaderBytes};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    const rlim_t seconds = static_cast<rlim_t>(limits.FileSeconds) + 5;
    const rlimit processor{seconds, seconds + 5};
    ::setrlimit(RLIMIT_CPU, &processor);
    // A reader that crashes on a hostile file leaves no core behind.
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
}

// Every `factor`-th pixel each way: enough for a thumbnail.
TSymbolCut Shrunk(TSymbolCut cut) {
    const int64_t pixels = std::ssize(cut.Picture.Pixels);
    if (pixels <= MaxCutPixels) return cut;
    const auto factor = static_cast<int32_t>(
        std::ceil(std::sqrt(static_cast<double>(pixels) / static_cast<double>(MaxCutPixels))));
    TGrayPage small{
        std::max(1, cut.Picture.Width / factor), std::max(1, cut.Picture.Height / factor), {}};
    small.Pixels.resize(static_cast<size_t>(small.Width) * static_cast<size_t>(small.Height));
    for (int32_t y = 0; y < small.Height; ++y)
        for (int32_t x = 0; x < small.Width; ++x)
            small.Pixels[static_cast<size_t>(y) * small.Width + x] =
                cut.Picture.Pixels[static_cast<size_t>(y) * factor * cut.Picture.Width +
                                   static_cast<size_t>(x) * factor];
    cut.Picture = std::move(small);
    for (TPoint& corner : cut.Corners)
        corner = {corner.X / factor, corner.Y / factor};
    return cut;
}

class TMappedFile {
public:
    TMappedFile() {
        struct stat status {};
        if (::fstat(FileDescriptor, &status) != 0 || status.st_size <= 0) return;
        FSize = static_cast<size_t>(status.st_size);
        void* mapped = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, FileDescriptor, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        FData = static_cast<const char*>(mapped);
    }
    ~TMappedFile() {
        if (FData) ::munmap(const_cast<char*>(FData), FSize);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    std::string_view Bytes() const { return FData ? std::string_view(FData, FSize) : ""; }

private:
    const char* FData = nullptr;
    size_t FSize = 0;
};

int ReadFile() {
    const std::optional<TFileRequest> request = ReadRequest();
    if (!request) return NoAnswer;
    LimitThisProcess(request->Limits);
    const std::string& name = request->Name;
    int32_t current = 0;
    bool answered = false;
    try {
        // Mapped, not read: only what the decoder looks at is brought in.
        const TMappedFile file;
        ReadScanPages(
            file.Bytes(), name, request->Limits,
            [&](int32_t page, const TGrayPage& picture) {
                std::vector<TFoundSymbol> symbols;
                try {
                    symbols = FindSymbols(picture);
                } catch (const Exception& error) {
                    answered = true;
                    if (!Say(PageFailedMessage(page, ReadFaultMessage(name, page, error.what()))))
                        std::exit(NoAnswer);
                    return true;
                }
                std::vector<TSymbolCut> cuts;
                if (request->WithCuts)
                    for (const TFoundSymbol& symbol : symbols)
                        cuts.push_back(Shrunk(CutAroundSymbol(picture, symbol.Corners)));
                answered = true;
                if (!Say(PageReadMessage(page, symbols, cuts))) std::exit(NoAnswer);
                return true;
            },
            request->FirstPage,
            [&](int32_t page) {
                current = page;
                answered = false;
                if (!Say(PageBegunMessage(page))) std::exit(NoAnswer);
            },
            request->PageStep);
    } catch (const std::bad_alloc&) {
        if (current == 0) {
            Say(FileFailedMessage(ReadFaultMessage(
                name, 0,
                "reading it needs more memory than the limit of " +
                    ByteSizeText(static_cast<size_t>(request->Limits.ReaderBytes)) + " allows")));
            return 0;
        }
        if (!answered)
            Say(PageFailedMessage(current,
                                  ReadFaultMessage(name, current, MemoryReason(request->Limits))));
        return PageAbandoned;
    } catch (const std::exception& error) {
        return Say(FileFailedMessage(error.what())) ? 0 : NoAnswer;
    }
    return Say(FileDoneMessage()) ? 0 : NoAnswer;
}

#endif

} // namespace

int main(int argc, char** argv) {
#ifdef __linux__
    // Ended with the program that started it: left behind by a program that
    // was killed, a reader would go on for the rest of its file's time.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
#ifndef _WIN32
    if (argc == 2 && argv[1] == FileModeArgument) return ReadFile();
#else
    (void)argc;
    (void)argv;
#endif
    return ReadPage();
}
