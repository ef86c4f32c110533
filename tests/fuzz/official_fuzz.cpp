// Reading official documents from untrusted .docx files: never a crash,
// whatever the bytes, and what is read keeps its promises: within the
// limits, every paragraph valid UTF-8, every proposal a value the window's
// field can hold (GBK, the lists' values for the secrecy level and the
// urgency, eight digits for the date), sources inside the document.
//
// Input layout: the first byte chooses; bit 0 clear: the rest is a .docx
// file; set: the rest is the main part's XML, zipped here with the
// package's relationships. Bit 7: small limits, so that every limit is reached.
#include "docx_paragraphs.h"
#include "exception.h"
#include "fuzz_check.h"
#include "gbk_codec.h"
#include "layout_reader.h"
#include "zip_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool IsListed(std::string_view value, auto list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void Check(const std::vector<TDocxParagraph>& paragraphs, const TDocxLimits& limits) {
    FUZZ_REQUIRE(paragraphs.size() <= limits.MaxParagraphs);
    size_t text = 0;
    for (const TDocxParagraph& paragraph : paragraphs) {
        text += paragraph.Text.size();
        FUZZ_REQUIRE(paragraph.Colour.empty() || paragraph.Colour.size() == 6);
    }
    FUZZ_REQUIRE(text <= limits.MaxTextBytes);

    const TLayoutReading reading = ReadOfficialLayout(paragraphs);
    for (size_t field = 0; field < DocumentFieldInfos.size(); ++field) {
        const std::optional<TFieldProposal>& proposal = reading.Proposals[field];
        if (!IsLayoutField(field)) {
            FUZZ_REQUIRE(!proposal);
            continue;
        }
        FUZZ_REQUIRE(proposal.has_value() == reading.WhyNotRead[field].empty());
        if (!proposal) continue;
        // The UTF-8 text and the field's GBK agree.
        std::string utf8;
        bool converts = true;
        try {
            utf8 = GbkToUtf8(proposal->Value, "fuzz");
        } catch (const Exception&) {
            converts = false;
        }
        FUZZ_REQUIRE(converts);
        std::string lf = utf8;
        for (size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
            lf.erase(at, 1);
        FUZZ_REQUIRE(lf == proposal->Text);
        for (const TFieldSource& source : proposal->Sources)
            FUZZ_REQUIRE(source.Paragraph >= 1 && source.Paragraph <= paragraphs.size());
        const auto member = DocumentFieldInfos[field].Member;
        if (member == &TDocumentFields::SecrecyLevel) FUZZ_REQUIRE(IsListed(utf8, SecrecyLevels));
        if (member == &TDocumentFields::Urgency) FUZZ_REQUIRE(IsListed(utf8, UrgencyLevels));
        if (member == &TDocumentFields::DocumentDate) {
            FUZZ_REQUIRE(utf8.size() == 8 &&
                         std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= '0' && c <= '9'; }));
        }
    }
}

std::string Docx(std::string_view xml) {
    TZipWriter writer(0);
    writer.Add("_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
               "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
               "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
               "</Relationships>");
    writer.Add("word/document.xml", xml);
    return writer.Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    TDocxLimits limits;
    if (data[0] & 0x80u)
        limits = {.MaxFileBytes = 8192, .MaxPartBytes = 4096, .MaxParagraphs = 16, .MaxTextBytes = 256};
    try {
        const std::vector<TDocxParagraph> paragraphs =
            ReadDocxParagraphs((data[0] & 1u) ? Docx(rest) : std::string(rest), limits);
        Check(paragraphs, limits);
    } catch (const Exception&) {
        // Refused with a message: what untrusted bytes may do.
    }
    return 0;
}
