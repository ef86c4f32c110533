/*
 * Builds a zip archive in memory. Each Add deflates a part and appends its local header and data
 * to one string, while the matching central directory entry goes into a second string. AddRaw
 * copies an entry from another archive without unpacking it, recording its packed data as a view
 * instead of copying it. EndArchive appends the directory and the end record; Finish joins
 * everything into one string, and FinishInPieces hands out the pieces in order. FSize tracks the
 * archive's full length, borrowed data included, and supplies each header's offset. Call only one
 * of the two finishing members, once, since each appends the directory again, and views passed to
 * AddRaw must stay valid until then.
 */
#include "zip_writer.h"

#include "exception.h"
#include "local_time.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace {

constexpr uint16_t kVersion = 20;        // 2.0: deflate
constexpr uint16_t kUtf8Names = 1 << 11; // general purpose flag bit 11
constexpr uint16_t kDeflated = 8;

// Little-endian, low byte first, as zip fields are; only the low 16 bits of value are written.
void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Raw deflate (no zlib header), as zip stores it. Room for the worst case
// is reserved but only what is produced is written, so a large part that
// packs well costs no more memory than it packs to.
std::string Deflate(std::string_view content) {
    z_stream stream{};
    // Fastest level; negative window bits give raw deflate, and 8 is zlib's default memory level.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception("Cannot build the document package: the compressor cannot start");
    struct TEnd {
        z_stream& Stream;
        ~TEnd() { deflateEnd(&Stream); }
    } end{stream};
    std::string out;
    out.reserve(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    // Add keeps content below the 32-bit limit before calling this.
    stream.avail_in = static_cast<uInt>(content.size());
    std::array<char, 64 * 1024> chunk;
    int result = Z_OK;
    // With Z_FINISH, deflate returns Z_OK while it needs more output room and Z_STREAM_END once
    // everything is written, so each pass drains one 64 KiB chunk.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = deflate(&stream, Z_FINISH);
        out.append(chunk.data(), chunk.size() - stream.avail_out);
    }
    if (result != Z_STREAM_END)
        throw Exception("Cannot build the document package: compression failed");
    return out;
}

// An extra field without its ZIP64 block (id 1), whose sizes the header now
// holds itself; every other block, and bytes that form no block, as they are.
std::string WithoutZip64(std::string_view extra) {
    std::string kept;
    size_t at = 0;
    while (at + 4 <= extra.size()) {
        const auto id = static_cast<uint16_t>(static_cast<uint8_t>(extra[at]) |
                                              static_cast<uint8_t>(extra[at + 1]) << 8);
        const size_t length = static_cast<uint8_t>(extra[at + 2]) |
                              static_cast<size_t>(static_cast<uint8_t>(extra[at + 3])) << 8;
        // A block whose length runs past the field ends the walk, and the append below keeps it
        // and anything after it unchanged.
        if (at + 4 + length > extra.size()) break;
        if (id != 1) kept += extra.substr(at, 4 + length);
        at += 4 + length;
    }
    // For example, a 20-byte ZIP64 block followed by a 9-byte block of another id leaves just
    // those 9 bytes.
    kept += extra.substr(at);
    return kept;
}

} // namespace

TZipWriter::TZipWriter(std::time_t time) {
    const std::tm local = LocalTime(time);
    // DOS dates count years from 1980 in 7 bits, so earlier years become 1980.
    const int year = local.tm_year + 1900 < 1980 ? 0 : local.tm_year + 1900 - 1980;
    FDosTime =
        static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    // The year takes bits 9-15, the month (1-12) bits 5-8 and the day bits 0-4.
    FDosDate = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

void TZipWriter::Add(std::string_view name, std::string_view content) {
    // The classic format's limits; a document package stays far below them.
    constexpr size_t limit = std::numeric_limits<uint32_t>::max();
    // FSize must stay under 4 GiB for the 32-bit offset, and the count under 0xFFFF, since the end
    // record holds it in 16 bits.
    if (content.size() >= limit || FSize >= limit || FEntries == 0xFFFF)
        throw Exception("Cannot build the document package: it is too large");
    const std::string compressed = Deflate(content);
    // The CRC is taken over the unpacked content, starting from zlib's initial value.
    const auto crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0),
                                                 reinterpret_cast<const Bytef*>(content.data()),
                                                 static_cast<uInt>(content.size())));
    // The local header starts at the archive's current length, which counts borrowed data not held
    // in FArchive.
    const auto offset = static_cast<uint32_t>(FSize);

    // The fields shared by the local header and the directory entry, in the order both use:
    // version needed, flags, method, time, date, CRC, sizes, name length and extra length.
    const auto common = [&](std::string& out) {
        Put16(out, kVersion);
        // Names are always flagged as UTF-8.
        Put16(out, kUtf8Names);
        Put16(out, kDeflated);
        Put16(out, FDosTime);
        Put16(out, FDosDate);
        Put32(out, crc);
        Put32(out, static_cast<uint32_t>(compressed.size()));
        Put32(out, static_cast<uint32_t>(content.size()));
        Put16(out, static_cast<uint32_t>(name.size()));
        Put16(out, 0); // no extra field
    };
    const size_t start = FArchive.size();
    Put32(FArchive, 0x04034B50); // local file header
    common(FArchive);
    FArchive += name;
    FArchive += compressed;
    FSize += FArchive.size() - start;

    Put32(FDirectory, 0x02014B50); // central directory header
    Put16(FDirectory, kVersion);   // made by
    common(FDirectory);
    Put16(FDirectory, 0); // no comment
    Put16(FDirectory, 0); // disk 0
    Put16(FDirectory, 0); // internal attributes
    Put32(FDirectory, 0); // external attributes
    Put32(FDirectory, offset);
    FDirectory += name;
    ++FEntries;
}

void TZipWriter::AddRaw(const TZipRawEntry& entry) {
    constexpr size_t limit = std::numeric_limits<uint32_t>::max();
    constexpr size_t shortLimit = std::numeric_limits<uint16_t>::max();
    // Every length that the headers hold in 16 or 32 bits is checked first, so the casts below
    // lose no bits.
    if (entry.Packed.size() >= limit || entry.Size >= limit || FSize >= limit ||
        FDirectory.size() >= limit || FEntries == 0xFFFF || entry.Name.size() > shortLimit ||
        entry.LocalExtra.size() > shortLimit || entry.CentralExtra.size() > shortLimit ||
        entry.Comment.size() > shortLimit)
        throw Exception("Cannot build the document package: it is too large");
    // Cleared because these headers carry the CRC and sizes themselves and no data descriptor
    // follows the copied data.
    constexpr uint16_t dataDescriptor = 1 << 3;
    // ZIP64 blocks are dropped, since the checks above let the 32-bit fields hold the sizes and
    // offset.
    const std::string localExtra = WithoutZip64(entry.LocalExtra);
    const std::string centralExtra = WithoutZip64(entry.CentralExtra);
    const auto offset = static_cast<uint32_t>(FSize);
    const auto common = [&](std::string& out, std::string_view extra) {
        Put16(out, entry.VersionNeeded);
        Put16(out, entry.Flags & ~dataDescriptor);
        Put16(out, entry.Method);
        Put16(out, entry.DosTime);
        Put16(out, entry.DosDate);
        Put32(out, entry.Crc);
        Put32(out, static_cast<uint32_t>(entry.Packed.size()));
        Put32(out, static_cast<uint32_t>(entry.Size));
        Put16(out, static_cast<uint32_t>(entry.Name.size()));
        Put16(out, static_cast<uint32_t>(extra.size()));
    };
    const size_t start = FArchive.size();
    Put32(FArchive, 0x04034B50);
    common(FArchive, localExtra);
    FArchive += entry.Name;
    FArchive += localExtra;
    // The packed data is not copied: its view is recorded with the position in FArchive where it
    // belongs, and joined in at the finish.
    FBorrowed.push_back({FArchive.size(), entry.Packed});
    // Counting the borrowed bytes keeps the offsets of later entries right.
    FSize += FArchive.size() - start + entry.Packed.size();

    Put32(FDirectory, 0x02014B50);
    Put16(FDirectory, entry.VersionMadeBy);
    common(FDirectory, centralExtra);
    Put16(FDirectory, static_cast<uint32_t>(entry.Comment.size()));
    Put16(FDirectory, 0); // disk 0
    Put16(FDirectory, entry.InternalAttributes);
    Put32(FDirectory, entry.ExternalAttributes);
    Put32(FDirectory, offset);
    FDirectory += entry.Name;
    FDirectory += centralExtra;
    FDirectory += entry.Comment;
    ++FEntries;
}

void TZipWriter::EndArchive() {
    // The directory starts where the entries end, borrowed data counted.
    const auto directoryOffset = static_cast<uint32_t>(FSize);
    FArchive += FDirectory;
    Put32(FArchive, 0x06054B50); // end of central directory
    // This disk and the directory's disk, both 0; then the entry count for this disk and the
    // total.
    Put16(FArchive, 0);
    Put16(FArchive, 0);
    Put16(FArchive, FEntries);
    Put16(FArchive, FEntries);
    Put32(FArchive, static_cast<uint32_t>(FDirectory.size()));
    Put32(FArchive, directoryOffset);
    Put16(FArchive, 0); // no comment
}

std::string TZipWriter::Finish() {
    EndArchive();
    // Without borrowed data, FArchive already is the whole archive.
    if (FBorrowed.empty()) return std::move(FArchive);
    std::string archive;
    // Reserves at least the total: FSize counts every entry before the directory, and the
    // directory and end record lie in FArchive after the last borrowed view.
    archive.reserve(FSize + (FArchive.size() - FBorrowed.back().OwnedEnd));
    for (const std::string_view piece : FinishedPieces())
        archive += piece;
    return archive;
}

std::vector<std::string_view> TZipWriter::FinishInPieces() {
    EndArchive();
    return FinishedPieces();
}

// Interleaves owned and borrowed bytes: each owned slice runs up to where a view was recorded,
// then that view follows. For example, one AddRaw gives three pieces: the bytes before its data,
// its data, and everything after. The owned pieces view FArchive, so they stay valid only while
// the writer is unchanged.
std::vector<std::string_view> TZipWriter::FinishedPieces() const {
    std::vector<std::string_view> pieces;
    const std::string_view owned = FArchive;
    size_t from = 0;
    for (const TBorrowed& borrowed : FBorrowed) {
        pieces.push_back(owned.substr(from, borrowed.OwnedEnd - from));
        pieces.push_back(borrowed.Data);
        from = borrowed.OwnedEnd;
    }
    pieces.push_back(owned.substr(from));
    return pieces;
}
