// A zip archive built in memory (deflated entries, UTF-8 names), enough for
// an Office Open XML package. Over zlib alone: a general zip library brings
// encryption and its crypto library into every process that writes a .docx,
// and costs the command-line tool more start-up time than its whole work.
#pragma once

#include "zip_raw_entry.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

class TZipWriter {
public:
    // Entries are stamped with this local time.
    explicit TZipWriter(std::time_t time);

    // Throws Exception when the entry cannot be compressed.
    void Add(std::string_view name, std::string_view content);

    // Copies an entry as it is, compressed data and header fields, except
    // that its sizes go into the local header (flag bit 3, a data descriptor
    // after the data, is cleared: none is written) and a ZIP64 extra block
    // is left out. Throws Exception when the entry or the archive would
    // need ZIP64.
    void AddRaw(const TZipRawEntry& entry);

    // The archive: the entries, then the central directory.
    std::string Finish();

private:
    std::string FArchive;
    std::string FDirectory;
    uint16_t FEntries = 0;
    uint16_t FDosTime = 0;
    uint16_t FDosDate = 0;
};
