// A zip archive built in memory (deflated entries, UTF-8 names), enough for
// an Office Open XML package. Over zlib alone: a general zip library brings
// encryption and its crypto library into every process that writes a .docx,
// and costs the command-line tool more start-up time than its whole work.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// An entry as an archive stores it: its header fields and its data still
// compressed, to be copied into another archive without unpacking it.
struct TZipRawEntry {
    std::string_view Name;       // as stored (UTF-8 when Flags has bit 11)
    uint16_t VersionMadeBy = 20; // central directory only
    uint16_t VersionNeeded = 20;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t DosTime = 0;
    uint16_t DosDate = 0;
    uint32_t Crc = 0;
    uint64_t Size = 0;          // unpacked
    std::string_view Packed;    // the compressed data
    std::string_view LocalExtra;   // the extra field of the local header
    std::string_view CentralExtra; // the extra field of the directory entry
    std::string_view Comment;
    uint16_t InternalAttributes = 0;
    uint32_t ExternalAttributes = 0;
};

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
    std::string Archive;
    std::string Directory;
    uint16_t Entries = 0;
    uint16_t DosTime = 0;
    uint16_t DosDate = 0;
};
