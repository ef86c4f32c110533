// The entries of a zip package held in memory, each unpacked only when asked
// for and never past a limit: the sizes the package states are not believed,
// so a small file that unpacks to gigabytes stops at the limit. Over zlib
// alone, as the document core writes its packages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TZipEntries {
public:
    // Reads the central directory; throws TFileError ("The workbook is
    // damaged: ...", with `kind` naming what the package is) when it cannot
    // be found or does not hold together.
    TZipEntries(std::string_view archive, std::string_view kind);

    // What the package is called in errors: "workbook", "document".
    std::string_view Kind() const { return Kind_; }

    // Names compare without regard to ASCII case, as package part names do.
    bool Has(std::string_view name) const;

    // The entry unpacked and checked against its CRC. Throws TFileError when
    // it is missing, damaged, encrypted, packed by a method other than
    // store or deflate, or unpacks to more than `maxBytes`.
    std::string Read(std::string_view name, size_t maxBytes) const;

private:
    struct TEntry {
        std::string Name;
        uint16_t Flags = 0;
        uint16_t Method = 0;
        uint32_t Crc = 0;
        uint64_t PackedSize = 0;
        uint64_t Size = 0;
        uint64_t LocalOffset = 0;
    };

    const TEntry* Find(std::string_view name) const;
    std::string_view PackedData(const TEntry& entry) const;

    std::string_view Archive;
    std::string Kind_;
    std::vector<TEntry> Entries;
};
