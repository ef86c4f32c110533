// The entries of a zip package held in memory, each unpacked only when asked
// for and never past a limit: the sizes the package states are not believed,
// so a small file that unpacks to gigabytes stops at the limit. Over zlib
// alone, as the document core writes its packages.
#pragma once

#include "zip_raw_entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most entries a package may list. An office document has tens of parts,
// one with many pictures or sheets a few hundred; a directory of a million
// empty entries costs hundreds of megabytes to hold.
inline constexpr size_t MaxZipEntries = 10000;

class TZipEntries {
public:
    // Reads the central directory; throws TFileError ("The workbook is
    // damaged: ...", with `kind` naming what the package is) when it cannot
    // be found, does not hold together or lists more than MaxZipEntries.
    TZipEntries(std::string_view archive, std::string_view kind);

    // What the package is called in errors: "workbook", "document".
    std::string_view Kind() const { return FKind; }

    // Names compare without regard to ASCII case, as package part names do.
    bool Has(std::string_view name) const;

    // The entry unpacked and checked against its CRC. Throws TFileError when
    // it is missing, damaged, encrypted, packed by a method other than
    // store or deflate, or unpacks to more than `maxBytes`.
    std::string Read(std::string_view name, size_t maxBytes) const;

    // The entries in the order of the zip directory, for copying them into
    // another package unchanged.
    size_t Count() const { return FEntries.size(); }
    std::string_view Name(size_t index) const { return FEntries.at(index).Entry.Name; }
    // The entry as stored, its data still compressed (views into the
    // archive). Throws TFileError when its data is not where the directory
    // says or is cut short.
    TZipRawEntry Raw(size_t index) const;

private:
    // An entry as the zip directory states it: the fields handed out, less
    // the data and the local extra field, which its local header leads to.
    struct TListedEntry {
        TZipRawEntry Entry;
        uint64_t PackedSize = 0;
        uint64_t LocalOffset = 0;
    };

    const TListedEntry* Find(std::string_view name) const;
    std::string_view PackedData(const TListedEntry& listed) const;

    std::string_view FArchive;
    std::string FKind;
    std::vector<TListedEntry> FEntries;
};
