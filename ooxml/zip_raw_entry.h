// An entry of a zip archive as the archive stores it: the fields of its
// headers and its data still compressed. The reader hands entries out in
// this form and the writer copies them into another archive without
// unpacking them.
#pragma once

#include <cstdint>
#include <string_view>

struct TZipRawEntry {
    std::string_view Name;       // as stored (UTF-8 when Flags has bit 11)
    uint16_t VersionMadeBy = 20; // central directory only
    uint16_t VersionNeeded = 20;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t DosTime = 0;
    uint16_t DosDate = 0;
    uint32_t Crc = 0;
    uint64_t Size = 0;             // unpacked
    std::string_view Packed;       // the compressed data
    std::string_view LocalExtra;   // the extra field of the local header
    std::string_view CentralExtra; // the extra field of the directory entry
    std::string_view Comment;
    uint16_t InternalAttributes = 0;
    uint32_t ExternalAttributes = 0;
};
