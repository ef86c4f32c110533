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
#include <vector>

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
    // need ZIP64. The compressed data is not copied: it must stay where it
    // is until the archive is taken (Finish, FinishInPieces).
    void AddRaw(const TZipRawEntry& entry);

    // The archive: the entries, then the central directory.
    std::string Finish();
    // The same in its pieces, in order: the writer's own bytes and the data
    // of raw entries where it lies, so that a large package is written out
    // without a second copy of it. Valid while the writer and that data live.
    std::vector<std::string_view> FinishInPieces();

private:
    // Bytes of FArchive up to OwnedEnd, then the data of a raw entry.
    struct TBorrowed {
        size_t OwnedEnd;
        std::string_view Data;
    };
    // Puts the central directory and its end after the entries.
    void EndArchive();
    std::vector<std::string_view> FinishedPieces() const;

    std::string FArchive; // the bytes the writer made, less the borrowed data
    std::vector<TBorrowed> FBorrowed;
    uint64_t FSize = 0; // of the archive so far, borrowed data included
    std::string FDirectory;
    uint16_t FEntries = 0;
    uint16_t FDosTime = 0;
    uint16_t FDosDate = 0;
};
