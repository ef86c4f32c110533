// Stamping untrusted documents: never a crash, whatever the bytes; a
// document that is stamped reads back as a package with every entry in
// place (the stamper itself checks its main part for one symbol of ours),
// and stamps again into a package of as many entries.
//
// Input layout: the first byte chooses; bit 0 clear: the rest is a .docx
// file; set: the rest is the parts of a document, separated by zero bytes,
// zipped here (the main part, its relationships, the content types, the
// package's relationships; a part not given is a plain one). Bits 1-2: the
// corner; bit 7: small limits, so that every limit is reached.
#include "docx_stamp.h"
#include "exception.h"
#include "fuzz_check.h"
#include "stamp_symbol.h"
#include "zip_entries.h"
#include "zip_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const TDocumentPicture& Symbol() {
    static const TDocumentPicture symbol = StampSymbol(std::string("GB0626-2005^FUZZ^^|"));
    return symbol;
}

std::string Document(std::string_view rest) {
    std::vector<std::string> parts = {
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p/></w:body></w:document>",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>",
    };
    for (size_t i = 0; i < parts.size() && !rest.empty(); ++i) {
        const size_t end = std::min(rest.find('\0'), rest.size());
        parts[i] = std::string(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const char* const names[] = {"word/document.xml", "word/_rels/document.xml.rels",
                                 "[Content_Types].xml", "_rels/.rels"};
    TZipWriter writer(0);
    for (size_t i = 0; i < parts.size(); ++i)
        writer.Add(names[i], parts[i]);
    return writer.Finish();
}

// The stamped package: every entry of the document still there (but an
// earlier picture of ours), each readable where its directory says.
void Check(const std::string& input, const std::string& stamped) {
    const TZipEntries before(input, "document");
    const TZipEntries after(stamped, "document");
    for (size_t i = 0; i < before.Count(); ++i) {
        if (!after.Has(before.Name(i)))
            FUZZ_REQUIRE(before.Name(i).find("trelvanic-barcode") != std::string::npos);
    }
    for (size_t i = 0; i < after.Count(); ++i)
        FUZZ_REQUIRE(after.Raw(i).Packed.size() <= stamped.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string input = data[0] & 1u ? Document(rest) : std::string(rest);
    TStampPosition position;
    position.Corner = static_cast<TStampCorner>((data[0] >> 1) & 3u);
    TStampLimits limits;
    if (data[0] & 0x80u) limits = {.MaxFileBytes = 2048, .MaxPartBytes = 512};
    std::string stamped;
    try {
        stamped = StampDocx(input, Symbol(), position, limits).Docx;
    } catch (const Exception&) {
        return 0; // refused with a message: what untrusted bytes may do
    }
    Check(input, stamped);
    // Stamped again: still one symbol, and the same entries.
    std::string again;
    try {
        again = StampDocx(stamped, Symbol(), position, {}).Docx;
    } catch (const Exception&) {
        FUZZ_REQUIRE(false);
    }
    FUZZ_REQUIRE(TZipEntries(again, "document").Count() == TZipEntries(stamped, "document").Count());
    return 0;
}
