// Scan files from outside under any bytes, as the window and the command-line
// tool read them: every page handed over is within the limits and numbered
// in order, and a bad file ends in an Exception that names it. Anything else
// (a crash, another exception, a leak, a hang) is a finding.
//
// The pages are not handed to the symbol finder here: Debian's zxing-cpp 1.4
// reads out of bounds in its PDF417 error correction on some damaged pages
// (seen within minutes of fuzzing; not ours to mend), which would make this
// run fail by chance. tests/reading checks the finder on real and broken pages.
//
// The same bytes are then taken as what a page reader gone wrong might answer
// (page_exchange.h): the program reads any of it as messages or as garbage,
// never past what came.
//
// Input layout: the file's bytes; the format is told by the first of them.
// The seeds (corpus/scan_pages_fuzz) are small symbols and pictures made as
// the fixtures of tests/reading make them: PNG, JPEG, TIFF and PDF layouts,
// and a PNG cut short.
#include "exception.h"
#include "fuzz_check.h"
#include "page_exchange.h"
#include "scan_pages.h"

#include <optional>
#include <string_view>

// Read by LeakSanitizer: poppler loads fontconfig's configuration once and
// keeps it to the end.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TRELVANIC_LSAN_SUPPRESSIONS;
}

namespace {

constexpr std::string_view Name = "fuzzed scan";

// Small, so that a run stays fast: a hostile file does its worst within
// these as within the real ones.
TScanLimits FuzzLimits() {
    TScanLimits limits;
    limits.MaxFileBytes = 1 << 20;
    limits.MaxPagePixels = 4'000'000;
    limits.MaxPages = 8;
    limits.PdfDotsPerInch = 72;
    return limits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TScanLimits limits = FuzzLimits();
    int32_t expected = 1;
    try {
        ReadScanPages(std::string_view(reinterpret_cast<const char*>(data), size), Name, limits,
                      [&](int32_t page, const TGrayPage& picture) {
                          FUZZ_REQUIRE(page == expected && page <= limits.MaxPages);
                          ++expected;
                          FUZZ_REQUIRE(picture.Width > 0 && picture.Height > 0);
                          FUZZ_REQUIRE(int64_t{picture.Width} * picture.Height <=
                                       limits.MaxPagePixels);
                          FUZZ_REQUIRE(picture.Pixels.size() ==
                                       static_cast<size_t>(picture.Width) * picture.Height);
                          return true;
                      });
    } catch (const Exception& error) {
        FUZZ_REQUIRE(std::string_view(error.what()).find("\"fuzzed scan\"") !=
                     std::string_view::npos);
    }
    TReaderMessages answers;
    answers.Append(std::string_view(reinterpret_cast<const char*>(data), size));
    while (const std::optional<TReaderMessage> message = answers.Next())
        FUZZ_REQUIRE(message->Cuts.empty() || message->Cuts.size() == message->Symbols.size());
    return 0;
}
