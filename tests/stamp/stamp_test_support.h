// What the stamp tests share: documents as different writers make them, and
// packages read back with libzip, independently of our own zip reader.
#pragma once

#include "document_record.h"
#include "docx_stamp.h"
#include "docx_writer.h"
#include "export_document.h"
#include "stamp_symbol.h"
#include "zip_writer.h"

#include <zip.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace trelvanic::test {

// These namespace URIs are pasted into the parts built below.
inline constexpr char WordNs[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char RelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char PackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char ImageType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// If the file cannot be opened, the stream yields nothing and the result is an empty string.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// fixtures/libreoffice-*.docx: LibreOffice 7.4 ("soffice --headless --convert-to
// docx") from small HTML files, one of text, one that starts with a table.
inline std::string Fixture(const std::string& name) {
    // The fixture folder comes from the TRELVANIC_STAMP_FIXTURES definition.
    return ReadBytes(std::string(TRELVANIC_STAMP_FIXTURES) + "/" + name);
}

// A record and its symbol, made once.
inline const std::string& TestRecord() {
    // Built on first use and kept for the rest of the run. Since C++11, the static local is
    // initialised only once, even with several threads.
    static const std::string record = [] {
        TDocumentFields fields;
        fields.BarcodeNumber = "2026-STAMP-01";
        fields.DocumentDate = "20261212";
        fields.BarcodeDate = "20261212";
        return BuildDocumentRecord(fields);
    }();
    return record;
}
inline const TDocumentPicture& TestSymbol() {
    // Made from TestRecord, once for the whole run.
    static const TDocumentPicture symbol = StampSymbol(TestRecord());
    return symbol;
}

// A package of the given parts, in order, as our own zip writer stores them.
inline std::string Package(const std::vector<std::pair<std::string, std::string>>& parts) {
    TZipWriter writer(1700000000);
    // Parts are added in the order given, so a test decides which part comes first in the package.
    for (const auto& [name, content] : parts)
        writer.Add(name, content);
    return writer.Finish();
}

// Any defaults are inserted after the rels and xml defaults. The only override declares
// word/document.xml.
inline std::string ContentTypes(const std::string& defaults = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
           defaults +
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
}

// Produces a single relationship, rId1, of officeDocument type, pointing at the target.
inline std::string PackageRelationships(const std::string& target = "word/document.xml") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"") +
           PackageRelNs + "\"><Relationship Id=\"rId1\" Type=\"" + RelNs +
           "/officeDocument\" Target=\"" + target + "\"/></Relationships>";
}

// A document part with the body given, its root declaring only w (and r).
inline std::string DocumentXml(const std::string& body, const std::string& rootExtra = {}) {
    // rootExtra is inserted verbatim inside the root start tag, after the w declaration, so it
    // needs its own leading space.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"") +
           WordNs + "\"" + rootExtra + "><w:body>" + body + "</w:body></w:document>";
}

// Sizes and margins are in twips. The arguments come as top, bottom, left, right, but are written
// in the order top, right, bottom, left. The header (851) and footer (992) are fixed.
inline std::string Section(int width, int height, int top, int bottom, int left, int right) {
    return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"" +
           std::to_string(height) + "\"/><w:pgMar w:top=\"" + std::to_string(top) +
           "\" w:right=\"" + std::to_string(right) + "\" w:bottom=\"" + std::to_string(bottom) +
           "\" w:left=\"" + std::to_string(left) +
           "\" w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/></w:sectPr>";
}

// A GB/T 9704 page: A4, top 37 mm, bottom 35, left 28, right 26 (in twips).
inline std::string OfficialSection() {
    // The margins map as follows: 2098 is the top, 1984 the bottom, 1587 the left and 1474 the
    // right.
    return Section(11906, 16838, 2098, 1984, 1587, 1474);
}

inline std::string SimpleDocx(const std::string& body) {
    // The smallest package the tests use: content types, package relationships and the document
    // part.
    return Package({{"[Content_Types].xml", ContentTypes()},
                    {"_rels/.rels", PackageRelationships()},
                    {"word/document.xml", DocumentXml(body)}});
}

// The export's own document, written by our docx writer.
inline std::string OwnWriterDocx() {
    // Only these three fields are set; every other field keeps its default.
    TDocumentFields fields;
    fields.BarcodeNumber = "OWN-0001";
    fields.DocumentDate = "20261212";
    fields.BarcodeDate = "20261212";
    return WriteDocx(BuildExportDocument(fields));
}

// ---- Reading packages back with libzip.

struct ZipEntry {
    std::string Name;
    std::string Raw;     // the compressed data as stored
    std::string Content; // unpacked
    // These values come from libzip's stat of the entry, not from re-reading the headers by hand.
    uint32_t Crc = 0;
    uint16_t Method = 0;
    time_t Time = 0;
    uint64_t Size = 0, PackedSize = 0;
    // System is the host byte of the central directory entry, as libzip reports it alongside the
    // external attributes.
    uint8_t System = 0;
    uint32_t ExternalAttributes = 0;
    // Each item is "where:id:data", where "where" is libzip's local or central flag, so the same
    // id can appear once per header.
    std::vector<std::string> Extras; // id and data of each extra field, local and central
};

// Entries are kept in the archive's index order.
struct ZipPackage {
    std::string Error; // empty when read whole
    std::vector<ZipEntry> Entries;

    // A linear search. If a name appears more than once, the first entry wins.
    const ZipEntry* Find(const std::string& name) const {
        for (const ZipEntry& entry : Entries)
            if (entry.Name == name) return &entry;
        return nullptr;
    }
    // A missing part and an empty part both give an empty string; use Find to tell them apart.
    std::string Content(const std::string& name) const {
        const ZipEntry* entry = Find(name);
        return entry ? entry->Content : std::string();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const ZipEntry& entry : Entries)
            names.push_back(entry.Name);
        return names;
    }
};

// Reads the entry to its end, in 8 KiB chunks. If the entry cannot be opened, the result is empty.
// A read error also ends the loop, leaving the bytes read so far. ZIP_FL_COMPRESSED returns the
// stored bytes without unpacking them.
inline std::string ReadZipFile(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    std::string bytes;
    zip_file_t* file = zip_fopen_index(archive, index, flags);
    if (!file) return bytes;
    char chunk[8192];
    zip_int64_t count;
    while ((count = zip_fread(file, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(count));
    zip_fclose(file);
    return bytes;
}

inline ZipPackage ReadZip(const std::string& bytes) {
    ZipPackage package;
    zip_error_t error;
    zip_error_init(&error);
    // The last 0 tells libzip not to free the buffer, which stays owned by bytes. Bytes outlives
    // the archive, since the archive is closed before returning.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening, so a malformed
    // package is reported in Error.
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        package.Error = zip_error_strerror(&error);
        // When opening fails, the source still belongs to this function and is freed here. Once
        // the archive is open, the archive owns it.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return package;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        ZipEntry entry;
        entry.Name = stat.name;
        entry.Crc = stat.crc;
        entry.Method = stat.comp_method;
        entry.Time = stat.mtime;
        entry.Size = stat.size;
        entry.PackedSize = stat.comp_size;
        entry.Raw = ReadZipFile(archive, index, ZIP_FL_COMPRESSED);
        entry.Content = ReadZipFile(archive, index, 0);
        zip_file_get_external_attributes(archive, index, 0, &entry.System, &entry.ExternalAttributes);
        // Both the local and central extra fields are gathered, so a difference between the two
        // headers shows up in Extras.
        for (const zip_flags_t where : {ZIP_FL_LOCAL, ZIP_FL_CENTRAL}) {
            const zip_int16_t count = zip_file_extra_fields_count(archive, index, where);
            for (zip_int16_t k = 0; k < count; ++k) {
                zip_uint16_t id = 0, length = 0;
                const zip_uint8_t* data = zip_file_extra_field_get(
                    archive, index, static_cast<zip_uint16_t>(k), &id, &length, where);
                if (id == 1) continue; // ZIP64: sizes, which the header may hold instead
                entry.Extras.push_back(std::to_string(where) + ":" + std::to_string(id) + ":" +
                                       std::string(reinterpret_cast<const char*>(data), length));
            }
        }
        package.Entries.push_back(std::move(entry));
    }
    // The archive was opened read-only, so closing it writes nothing and frees the source.
    zip_close(archive);
    zip_error_fini(&error);
    return package;
}

// ---- The stamped document part.

// The posOffset values of the anchor of ours: horizontal, vertical.
inline std::optional<std::pair<int64_t, int64_t>> AnchorOffsets(const std::string& document) {
    // Finds the first page-relative positionH, then the nearest positionV after it. The namespace
    // prefix of posOffset may be anything. In ECMAScript, "." does not match line breaks, so both
    // must be on the same line of the part.
    static const std::regex offsets(
        "positionH relativeFrom=\"page\"><[a-z0-9]*:?posOffset>(-?[0-9]+)</.*?"
        "positionV relativeFrom=\"page\"><[a-z0-9]*:?posOffset>(-?[0-9]+)<");
    std::smatch match;
    if (!std::regex_search(document, match, offsets)) return std::nullopt;
    // Offsets are in EMU and may be negative.
    return std::make_pair(std::stoll(match[1]), std::stoll(match[2]));
}

// The search moves on by one character after each find, so overlapping matches are counted: "aaa"
// holds "aa" twice. An empty pattern counts text.size() + 1.
inline size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace trelvanic::test
