// One scan file being decoded, and the messages its faults raise: shared by
// the decoders of each format.
#pragma once

#include "gray_page.h"
#include "scan_limits.h"
#include "untrusted_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct TScanSource {
    std::string_view Bytes;
    std::string_view Name;
    const TScanLimits& Limits;
    // Pages before it are passed over without being decoded: a page reader
    // started again after one that failed on a page goes on after it.
    int32_t FirstPage = 1;
    const TPageBeginHandler* OnPageBegin = nullptr;
    // Every PageStep-th page from FirstPage on is read, the others passed
    // over: several readers share a long file.
    int32_t PageStep = 1;
};

// Whether the page is one of those the source reads.
inline bool IsPageToRead(const TScanSource& source, int32_t page) {
    return page >= source.FirstPage && (page - source.FirstPage) % source.PageStep == 0;
}

// The path as messages name the file: UTF-8.
std::string ScanFileName(const std::filesystem::path& path);

// Throws the Exception for a file refused before it was read, or one above
// the size limit.
[[noreturn]] void FailToOpen(const TScanSource& source, const TUntrustedFileFault& fault);
[[noreturn]] void FailTooLarge(const TScanSource& source);

// Tells OnPageBegin, if any, that the page is about to be decoded.
void BeginPage(const TScanSource& source, int32_t page);

// "Cannot read "name": reason." or, page above 0, "Cannot read page N of
// "name": reason.".
std::string ReadFaultMessage(std::string_view name, int32_t page, std::string_view reason);

// Page 0 is the file as a whole, or the one page of a PNG or JPEG file.
// Throws Exception "Cannot read "name": reason." or
// "Cannot read page N of "name": reason.".
[[noreturn]] void FailToRead(const TScanSource& source, int32_t page, std::string_view reason);

// Refuses a page above the pixel limit, or one without pixels, before it is
// decoded.
void CheckPageSize(const TScanSource& source, int32_t page, int64_t width, int64_t height);

// The page of that size, checked, with its pixels allocated.
TGrayPage AllocatePage(const TScanSource& source, int32_t page, int64_t width, int64_t height);

// What a decoder may allocate for a page of that many pixels besides the
// page itself: the reader's memory less the file, the page and the
// program's own share; at least zero.
int64_t DecoderBudget(const TScanSource& source, int64_t pagePixels);

// "the page needs more memory than the limit of 512 MiB allows", for a
// decoder refused by DecoderBytes or by the system.
std::string MemoryReason(const TScanLimits& limits);

// Refuses a file of more pages than the limit, or of none.
void CheckPageCount(const TScanSource& source, int64_t pages);

// The gray of a colour by the television weights, 0.299 R + 0.587 G +
// 0.114 B in 1024ths, rounded: an equal R, G and B stays as it is.
inline uint8_t GrayOf(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>((306 * red + 601 * green + 117 * blue + 512) >> 10);
}
