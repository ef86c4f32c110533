/*
 * Reads a zip archive held in memory. The constructor finds the end record, and the ZIP64 record
 * when there is one, then walks the central directory and keeps one TListedEntry per entry,
 * holding views into the archive. Read finds an entry by name, reaches its data through the local
 * header, copies or inflates it under a byte limit and checks its CRC and size. Raw hands the
 * entry out still packed. Helpers throw TZipFault carrying only the predicate, and each public
 * member catches it and rethrows it as TFileError with the package kind. The archive bytes must
 * outlive the object, since every entry views them.
 */
#include "zip_entries.h"

#include "ascii_text.h"
#include "file_error.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr uint32_t LocalHeaderSignature = 0x04034B50;
constexpr uint32_t DirectorySignature = 0x02014B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint32_t Zip64EndSignature = 0x06064B50;
constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
constexpr size_t EndSize = 22;
constexpr size_t Zip64EndSize = 56;
constexpr size_t Zip64LocatorSize = 20;
constexpr size_t DirectoryEntrySize = 46;
constexpr size_t LocalHeaderSize = 30;
constexpr uint16_t Zip64ExtraId = 0x0001;
constexpr uint16_t Stored = 0;
constexpr uint16_t Deflated = 8;

// What is wrong with the package, said after its kind ("The document ...")
// by the public members, which alone know what the package is.
struct TZipFault {
    // The text that follows the package kind, ending in a period, as in "is damaged: ... .".
    std::string Predicate;
};

// `what` carries no final period; one is added here.
[[noreturn]] void ThrowDamaged(std::string_view what) {
    throw TZipFault{"is damaged: " + std::string(what) + "."};
}

[[noreturn]] void ThrowTooManyEntries() {
    throw TZipFault{"cannot be read: its zip directory lists more than " +
                    std::to_string(MaxZipEntries) +
                    " entries, which is the limit (an office document has tens)."};
}

// Little-endian fields of the archive, every read checked against its end.
class TBytes {
public:
    explicit TBytes(std::string_view bytes) : FBytes(bytes) {}

    // Written as a subtraction so that offset + length cannot overflow when the length comes from
    // the archive. For example, with size 100, offset 90 and length 20, the check 20 <= 10 fails.
    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= FBytes.size() && length <= FBytes.size() - offset;
    }
    // Assembles the value from the highest byte down, so the bytes 01 02 read as 0x0201. After
    // Fits, the offset is within the buffer, so the cast to size_t keeps it.
    uint64_t Get(uint64_t offset, size_t width) const {
        if (!Fits(offset, width)) ThrowDamaged("its zip directory points past the end of the file");
        uint64_t value = 0;
        for (size_t i = width; i-- > 0;)
            value = (value << 8) | static_cast<uint8_t>(FBytes[static_cast<size_t>(offset) + i]);
        return value;
    }
    uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(Get(offset, 2)); }
    uint32_t U32(uint64_t offset) const { return static_cast<uint32_t>(Get(offset, 4)); }
    uint64_t U64(uint64_t offset) const { return Get(offset, 8); }
    std::string_view Slice(uint64_t offset, uint64_t length) const {
        if (!Fits(offset, length))
            ThrowDamaged("its zip directory points past the end of the file");
        return FBytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    }

private:
    std::string_view FBytes;
};

// Where the central directory starts, how many bytes it spans and how many entries it claims.
struct TDirectory {
    uint64_t Offset = 0;
    uint64_t Size = 0;
    uint64_t Count = 0;
};

// The end record sits in the last 64 KiB + 22 bytes (its comment is at most
// 64 KiB); a ZIP64 package keeps the real numbers in a record before it.
TDirectory FindDirectory(const TBytes& bytes, size_t size) {
    if (size < EndSize) ThrowDamaged("it is too short to be a zip package");
    // The end record's comment can be up to 0xFFFF bytes, so the search goes no further back than
    // that. For example, a 100-byte file is searched from offset 78 down to 0.
    const size_t lowest = size - EndSize > 0xFFFF ? size - EndSize - 0xFFFF : 0;
    std::optional<size_t> end;
    // Scans backwards from the last place a 22-byte record fits and takes the first match, which
    // is the one nearest the end.
    for (size_t at = size - EndSize + 1; at-- > lowest;) {
        if (bytes.U32(at) == EndSignature) {
            end = at;
            break;
        }
    }
    if (!end) ThrowDamaged("its zip directory is missing (is the file cut short?)");
    // The fields at 4 and 6 are disk numbers; anything other than zero means a multi-disk archive.
    if (bytes.U16(*end + 4) != 0 || bytes.U16(*end + 6) != 0)
        ThrowDamaged("it is split over several files");
    // In the end record, the offset is at 16, the size at 12 and the total entry count at 10.
    TDirectory directory{bytes.U32(*end + 16), bytes.U32(*end + 12), bytes.U16(*end + 10)};
    // An all-ones value marks a field whose real value is in the ZIP64 record.
    const bool zip64 =
        directory.Count == 0xFFFF || directory.Size == 0xFFFFFFFF || directory.Offset == 0xFFFFFFFF;
    // The 20-byte locator sits just before the end record and gives the ZIP64 record's offset at
    // its byte 8. Without a locator, the 32-bit values are kept and checked like any others.
    if (zip64 && *end >= Zip64LocatorSize &&
        bytes.U32(*end - Zip64LocatorSize) == Zip64LocatorSignature) {
        const uint64_t record = bytes.U64(*end - Zip64LocatorSize + 8);
        if (!bytes.Fits(record, Zip64EndSize) || bytes.U32(record) != Zip64EndSignature)
            ThrowDamaged("its ZIP64 directory record is missing");
        // In the ZIP64 record, the entry total is at 32, the directory size at 40 and its offset
        // at 48.
        directory = {bytes.U64(record + 48), bytes.U64(record + 40), bytes.U64(record + 32)};
    }
    // Passing this check also means that Offset + Size cannot overflow in the constructor's walk.
    if (!bytes.Fits(directory.Offset, directory.Size))
        ThrowDamaged("its zip directory points past the end of the file");
    return directory;
}

// A ZIP64 extra field holds, in this order, the fields whose 32-bit
// counterparts are all ones.
void ReadZip64Extra(std::string_view extra, uint64_t& size, uint64_t& packedSize,
                    uint64_t& offset) {
    const TBytes bytes(extra);
    // Walks the extra blocks, each a 2-byte id and a 2-byte length before its data. A trailing
    // piece shorter than a block header is ignored.
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = bytes.U16(at);
        const uint16_t length = bytes.U16(at + 2);
        if (id == Zip64ExtraId) {
            size_t field = at + 4;
            const size_t fieldsEnd = at + 4 + length;
            // Only fields that are all ones in the directory take a value from the block, in the
            // fixed order size, packed size, offset. For example, when only the offset is all
            // ones, the block's first 8 bytes are the offset.
            for (uint64_t* value : {&size, &packedSize, &offset}) {
                if (*value != 0xFFFFFFFF) continue;
                // A block too short for the fields it must hold is damage; a read past the extra
                // field itself fails in Get.
                if (field + 8 > fieldsEnd) ThrowDamaged("a ZIP64 size field is cut short");
                *value = bytes.U64(field);
                field += 8;
            }
            // Only the first ZIP64 block is used.
            return;
        }
        at += 4 + size_t{length};
    }
}

// Raw deflate into at most `maxBytes` + 1 bytes: one byte past the limit
// tells the entry is over it, whatever its header says.
std::string Inflate(std::string_view packed, size_t maxBytes, std::string_view name) {
    z_stream stream{};
    // Negative window bits select raw deflate, with no zlib header, as zip stores it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw TZipFault{"cannot be read: the decompressor cannot start."};
    // Ends the stream on every exit, including the throws below.
    struct TEnd {
        z_stream& Stream;
        ~TEnd() { inflateEnd(&Stream); }
    } end{stream};

    // The buffer may grow to one byte past maxBytes, so output over the limit can be seen. At the
    // largest size_t, adding one would wrap to zero, and no larger output can exist anyway.
    const size_t cap = maxBytes == std::numeric_limits<size_t>::max() ? maxBytes : maxBytes + 1;
    // zlib counts in uInt, so input and output are handed over in steps no larger than that.
    constexpr size_t maxStep = std::numeric_limits<uInt>::max();
    std::string out;
    size_t produced = 0;
    size_t consumed = 0;
    for (;;) {
        // Feeds the next slice of input only once zlib has used up the previous one.
        if (stream.avail_in == 0 && consumed < packed.size()) {
            const size_t step = std::min(packed.size() - consumed, maxStep);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + consumed));
            stream.avail_in = static_cast<uInt>(step);
            consumed += step;
        }
        // Grows the buffer when it is full, starting at 64 KiB and doubling, never past cap. For
        // example, with maxBytes 100000 the sizes go 65536, then 100001.
        if (produced == out.size())
            out.resize(std::min(cap, std::max(out.size() * 2, size_t{64} << 10)));
        const size_t room = std::min(out.size() - produced, maxStep);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Counts what this call wrote into the room it was given.
        produced += room - stream.avail_out;
        // Reaching maxBytes + 1 means the stream did not end within the limit, whatever the header
        // states.
        if (produced > maxBytes) {
            throw TZipFault{"is larger than the limit of " + ByteSizeText(maxBytes) +
                            " unpacked: the part " + std::string(name) +
                            " unpacks to more than that."};
        }
        if (result == Z_STREAM_END) break;
        // Z_BUF_ERROR only means no progress was possible. It is damage only when all input has
        // been handed over and used without the stream ending.
        const bool stalled =
            result == Z_BUF_ERROR && stream.avail_in == 0 && consumed == packed.size();
        if (stalled) ThrowDamaged("the part " + std::string(name) + " is cut short");
        if (result != Z_OK && result != Z_BUF_ERROR)
            ThrowDamaged("the part " + std::string(name) + " cannot be unpacked");
    }
    // Drops the unused tail of the buffer.
    out.resize(produced);
    return out;
}

} // namespace

// The function try block turns a TZipFault from the body into a TFileError naming the package
// kind.
TZipEntries::TZipEntries(std::string_view archive, std::string_view kind) try
    : FArchive(archive), FKind(kind) {
    const TBytes bytes(archive);
    const TDirectory directory = FindDirectory(bytes, archive.size());
    // Past the limit whether the count states it or the listing shows it.
    if (directory.Count > MaxZipEntries) ThrowTooManyEntries();
    // This cannot overflow, because FindDirectory checked that Offset and Size lie within the
    // archive.
    const uint64_t directoryEnd = directory.Offset + directory.Size;
    for (uint64_t at = directory.Offset; at < directoryEnd;) {
        // The 46-byte fixed part must lie inside both the file and the directory span, so a
        // directory cut off mid-entry is caught before any field is read.
        if (!bytes.Fits(at, DirectoryEntrySize) || at + DirectoryEntrySize > directoryEnd ||
            bytes.U32(at) != DirectorySignature)
            ThrowDamaged("its zip directory does not hold together");
        if (FEntries.size() == MaxZipEntries) ThrowTooManyEntries();
        TListedEntry listed;
        TZipRawEntry& entry = listed.Entry;
        entry.VersionMadeBy = bytes.U16(at + 4);
        entry.VersionNeeded = bytes.U16(at + 6);
        entry.Flags = bytes.U16(at + 8);
        entry.Method = bytes.U16(at + 10);
        entry.Crc = bytes.U32(at + 16);
        // Packed size, size and local offset are 32-bit here; ReadZip64Extra below replaces those
        // that are all ones.
        listed.PackedSize = bytes.U32(at + 20);
        entry.Size = bytes.U32(at + 24);
        entry.DosTime = bytes.U16(at + 12);
        entry.DosDate = bytes.U16(at + 14);
        entry.InternalAttributes = bytes.U16(at + 36);
        entry.ExternalAttributes = bytes.U32(at + 38);
        const uint16_t nameLength = bytes.U16(at + 28);
        const uint16_t extraLength = bytes.U16(at + 30);
        const uint16_t commentLength = bytes.U16(at + 32);
        listed.LocalOffset = bytes.U32(at + 42);
        // Computed in 64 bits, so adding the three 16-bit lengths cannot wrap.
        const uint64_t next = at + DirectoryEntrySize + nameLength + extraLength + commentLength;
        if (next > directoryEnd) ThrowDamaged("its zip directory does not hold together");
        // These are views into the archive, not copies.
        entry.Name = bytes.Slice(at + DirectoryEntrySize, nameLength);
        entry.CentralExtra = bytes.Slice(at + DirectoryEntrySize + nameLength, extraLength);
        entry.Comment =
            bytes.Slice(at + DirectoryEntrySize + nameLength + extraLength, commentLength);
        ReadZip64Extra(entry.CentralExtra, entry.Size, listed.PackedSize, listed.LocalOffset);
        FEntries.push_back(listed);
        at = next;
    }
    // A walk that ends with a different number of entries than the end record states is damage;
    // for example, 3 stated and 2 walked.
    if (FEntries.size() != directory.Count)
        ThrowDamaged("its zip directory does not hold together");
} catch (const TZipFault& fault) {
    throw TFileError(kind, fault.Predicate);
}

// Scans every entry instead of stopping at the first match, so two names that differ only in ASCII
// case are reported as damage rather than one hiding the other. Returns null when nothing matches.
const TZipEntries::TListedEntry* TZipEntries::Find(std::string_view name) const {
    const TListedEntry* found = nullptr;
    for (const TListedEntry& listed : FEntries) {
        if (!SameIgnoringAsciiCase(listed.Entry.Name, name)) continue;
        if (found) ThrowDamaged("it holds the part " + std::string(name) + " twice");
        found = &listed;
    }
    return found;
}

bool TZipEntries::Has(std::string_view name) const try {
    return Find(name) != nullptr;
} catch (const TZipFault& fault) {
    throw TFileError(FKind, fault.Predicate);
}

// Reaches the data through the local header, whose own name length (at 26) and extra length (at
// 28) can differ from the directory's. The data starts 30 bytes plus those two lengths past the
// header. The packed size comes from the directory, ZIP64 included.
std::string_view TZipEntries::PackedData(const TListedEntry& listed) const {
    const TBytes bytes(FArchive);
    if (!bytes.Fits(listed.LocalOffset, LocalHeaderSize) ||
        bytes.U32(listed.LocalOffset) != LocalHeaderSignature)
        ThrowDamaged("the part " + std::string(listed.Entry.Name) +
                     " is not where its directory says");
    const uint64_t data = listed.LocalOffset + LocalHeaderSize +
                          bytes.U16(listed.LocalOffset + 26) + bytes.U16(listed.LocalOffset + 28);
    if (!bytes.Fits(data, listed.PackedSize))
        ThrowDamaged("the part " + std::string(listed.Entry.Name) + " is cut short");
    return bytes.Slice(data, listed.PackedSize);
}

std::string TZipEntries::Read(std::string_view name, size_t maxBytes) const try {
    const TListedEntry* listed = Find(name);
    if (!listed) ThrowDamaged("the part " + std::string(name) + " is missing");
    const TZipRawEntry& entry = listed->Entry;
    // Bit 0 of the flags marks an encrypted entry.
    if (entry.Flags & 1) {
        throw TZipFault{"cannot be read: its part " + std::string(entry.Name) + " is encrypted."};
    }
    const std::string_view packed = PackedData(*listed);
    std::string content;
    if (entry.Method == Stored) {
        // Stored data is checked against the limit before it is copied.
        if (packed.size() > maxBytes) {
            throw TZipFault{"is larger than the limit of " + ByteSizeText(maxBytes) +
                            " unpacked: the part " + std::string(entry.Name) +
                            " unpacks to more than that."};
        }
        content = packed;
    } else if (entry.Method == Deflated) {
        content = Inflate(packed, maxBytes, entry.Name);
    } else {
        throw TZipFault{"cannot be read: its part " + std::string(entry.Name) +
                        " is packed by zip method " + std::to_string(entry.Method) +
                        ", where only store and deflate are read."};
    }
    // The CRC-32 of the unpacked bytes is fed to zlib in uInt-sized steps, so no step exceeds what
    // its length parameter holds.
    uLong crc = crc32(0, nullptr, 0);
    constexpr size_t maxStep = std::numeric_limits<uInt>::max();
    for (size_t at = 0; at < content.size(); at += maxStep) {
        const size_t step = std::min(content.size() - at, maxStep);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(content.data() + at),
                    static_cast<uInt>(step));
    }
    // The stated size is compared here as well, since the inflate limit never relied on it.
    if (crc != entry.Crc || content.size() != entry.Size)
        ThrowDamaged("the part " + std::string(entry.Name) + " does not match its checksum");
    return content;
} catch (const TZipFault& fault) {
    throw TFileError(FKind, fault.Predicate);
}

TZipRawEntry TZipEntries::Raw(size_t index) const try {
    // at throws std::out_of_range for a bad index, which the catch below does not turn into a
    // TFileError.
    const TListedEntry& listed = FEntries.at(index);
    const TBytes bytes(FArchive);
    TZipRawEntry raw = listed.Entry;
    raw.Packed = PackedData(listed);
    // PackedData found the local header whole.
    raw.LocalExtra =
        bytes.Slice(listed.LocalOffset + LocalHeaderSize + bytes.U16(listed.LocalOffset + 26),
                    bytes.U16(listed.LocalOffset + 28));
    return raw;
} catch (const TZipFault& fault) {
    throw TFileError(FKind, fault.Predicate);
}
