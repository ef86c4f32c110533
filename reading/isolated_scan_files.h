// Several scan files read at once, each in page readers of its own
// (isolated_scan_file.h), and handed over whole in the files' order on the
// calling thread: a stack of one-page scans keeps every core busy, while
// the report and the register take the files one by one, as if read in turn.
#pragma once

#include "isolated_scan_file.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

struct TIsolatedFile {
    std::vector<TIsolatedPage> Pages;
    // What reading the file threw after the pages above (see
    // ReadScanFileIsolated); null when it was read to its end.
    std::exception_ptr Failure;
};

using TIsolatedFileHandler = std::function<void(size_t file, TIsolatedFile read)>;

// Hands file i over once it and every file before it are read; a file read
// alone has all the readers for its pages. When
// `onFile` throws, the readers still running are ended at once and the
// exception goes on to the caller. `program` is the page reader, empty for
// the one installed beside this program.
void ReadScanFilesIsolated(std::span<const std::filesystem::path> files, const TScanLimits& limits,
                           const TIsolatedFileHandler& onFile,
                           const std::filesystem::path& program = {},
                           int32_t readers = ConcurrentScanReaders());
