// A scan file read and searched for symbols in the page reader's process
// (trelvanic-page-reader), page by page: the file readers (poppler, libtiff,
// libjpeg, libpng) and the decoder are not ours and the files come from
// outside. A crash, a hang or a page over its time or memory ends only that
// page: the reader is started again after it. The reader's memory is bounded
// by the system (setrlimit), its time by this program's clock.
#pragma once

#include "scan_limits.h"
#include "symbol_cut.h"
#include "symbol_finder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TReaderStop;

struct TIsolatedPage {
    int32_t Page = 0;
    std::vector<TFoundSymbol> Symbols;
    // One a symbol when cuts were asked for.
    std::vector<TSymbolCut> Cuts;
    // "Cannot read page N of "name": reason." for a page that failed; the
    // file's next pages are read.
    std::optional<std::string> Error;
};

using TIsolatedPageHandler = std::function<void(TIsolatedPage page)>;

struct TIsolatedReading {
    bool WithCuts = false;
    // Ends the reading at once, from another thread.
    TReaderStop* Stop = nullptr;
    // Told each page's number before it is read.
    std::function<void(int32_t page)> OnPageBegin;
    // The page reader program; empty for the one installed beside this one.
    std::filesystem::path Program;
    // At most this many readers share a file of many pages (TIFF, PDF), each
    // reading every n-th page; 0 for ConcurrentScanReaders().
    int32_t Readers = 0;
};

// How many readers run at once by default: one a core, at most four, each
// within the scan limits' memory. One where the pages are read in the
// program itself (Windows), whose PDF renderer is not safe on two threads.
int32_t ConcurrentScanReaders();

// Hands over each page in order, on the calling thread. Throws Exception "Cannot read "name":
// reason." (or "... page N of ...") when the file cannot be opened or read
// any further, after the pages before were handed over; returns early,
// without an error, when stopped. `path` names the file in messages.
void ReadScanFileIsolated(const std::filesystem::path& path, const TScanLimits& limits,
                          const TIsolatedPageHandler& onPage, const TIsolatedReading& how = {});
