// What the page reader's process (trelvanic-page-reader) is given and gives
// back: a page, then the symbols found on it or the finder's error; or a
// file, then its pages one by one. Both ends are the same build, so numbers
// go in the machine's byte order; the program checks every answer's shape,
// since the reader works on files from outside.
#pragma once

#include "gray_page.h"
#include "scan_limits.h"
#include "symbol_cut.h"
#include "symbol_finder.h"

#include <cstdint>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A file read in the page reader: started with FileModeArgument, the file
// open as its descriptor FileDescriptor, this request on standard input.
inline constexpr std::string_view FileModeArgument = "--file";
inline constexpr int FileDescriptor = 3;

struct TFileRequest {
    TScanLimits Limits;
    int32_t FirstPage = 1;
    // Read every PageStep-th page from FirstPage on: several readers share
    // a long file.
    int32_t PageStep = 1;
    // With each symbol the page around it (for the window's thumbnails).
    bool WithCuts = false;
    std::string Name;
};

// What the reader says of a file, as framed messages: the kind, the length
// of the rest (32 bits) and the rest.
enum class EReaderSays : char {
    Request = 'R',    // program to reader: TFileRequest
    PageBegun = 'B',  // page number
    PageRead = 'S',   // page number, symbols and their cuts
    PageFailed = 'P', // page number, message: the file's next pages are read
    FileFailed = 'F', // message: nothing more of the file is read
    FileDone = 'D',   // every page was handed over
};

struct TReaderMessage {
    EReaderSays Kind = EReaderSays::FileDone;
    int32_t Page = 0;
    std::vector<TFoundSymbol> Symbols;
    std::vector<TSymbolCut> Cuts; // one a symbol, with WithCuts
    std::string Message;
};

std::string FileRequestMessage(const TFileRequest& request);
std::optional<TFileRequest> ParseFileRequest(std::string_view body);

std::string PageBegunMessage(int32_t page);
std::string PageReadMessage(int32_t page, const std::vector<TFoundSymbol>& symbols,
                            const std::vector<TSymbolCut>& cuts);
std::string PageFailedMessage(int32_t page, std::string_view message);
std::string FileFailedMessage(std::string_view message);
std::string FileDoneMessage();

// Takes the reader's output as it comes and gives its messages one by one.
class TReaderMessages {
public:
    void Append(std::string_view bytes) { FBuffer.append(bytes); }
    // The next whole message; nothing while it is incomplete. Garbled() when
    // what came is no message, or one longer than any a reader sends.
    std::optional<TReaderMessage> Next();
    bool Garbled() const { return FGarbled; }

private:
    // The next message's kind and body, not yet parsed.
    std::optional<std::pair<EReaderSays, std::string>> NextRaw();

    std::string FBuffer;
    size_t FStart = 0;
    bool FGarbled = false;
};
