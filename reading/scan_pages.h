// Scan files as gray pages: PNG, JPEG, TIFF (every directory a page) and PDF
// (every page rendered), told apart by their first bytes. The files come from
// outside, so each is read within limits and any fault in it is an Exception
// naming the file; pages are decoded one at a time and each is released
// before the next, so a long file holds no more than its largest page.
#pragma once

#include "gray_page.h"
#include "scan_limits.h"
#include "scan_source.h"
#include "untrusted_file.h"

#include <filesystem>
#include <string>
#include <string_view>

// Decodes the scan file's bytes page by page. `name` is the file as messages
// call it. Throws Exception "Cannot read "name": reason." or, within a TIFF
// or PDF, "Cannot read page N of "name": reason.", after the pages before
// the faulty one were handed over. A file or page above the limits is
// refused before it is decoded; an exception from onPage passes through.
// Pages before `firstPage`, and from there all but every `pageStep`-th, are
// passed over undecoded; onPageBegin hears of each page before it is
// decoded.
void ReadScanPages(std::string_view bytes, std::string_view name, const TScanLimits& limits,
                   const TScanPageHandler& onPage, int32_t firstPage = 1,
                   const TPageBeginHandler& onPageBegin = {}, int32_t pageStep = 1);

// Reads the file, refusing one above the size limit before reading it, and
// decodes it as ReadScanPages, its path naming it in messages.
void ReadScanFile(const std::filesystem::path& path, const TScanLimits& limits,
                  const TScanPageHandler& onPage);
