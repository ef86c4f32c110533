// Reading records back under any bytes: raw bytes as a scanned symbol could
// carry them, and records built from arbitrary field values. Never a crash,
// and a record read whole builds again to the same bytes.
//
// Input layout: the first byte chooses; 0: the rest is a record as it
// stands; 0xEC: the rest is a symbol's content under the ECI protocol,
// converted first; otherwise the rest is the fourteen field values in window
// order, separated by zero bytes, built into a record first.
#include "document_record.h"
#include "eci_content.h"
#include "fuzz_check.h"
#include "gbk_codec.h"
#include "record_parser.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

TDocumentFields FieldsFrom(std::string_view bytes) {
    TDocumentFields fields;
    for (const TDocumentFieldInfo& info : DocumentFieldInfos) {
        const size_t end = std::min(bytes.find('\0'), bytes.size());
        fields.*info.Member = std::string(bytes.substr(0, end));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return fields;
}

void Check(const std::string& record) {
    const TParsedRecord parsed = ParseDocumentRecord(record);
    (void)RecordText(record);
    const bool whole =
        std::all_of(parsed.Read.begin(), parsed.Read.end(), [](bool r) { return r; });
    FUZZ_REQUIRE(!parsed.Ambiguous || !parsed.Problems.empty());
    // Nothing is guessed silently: a record read whole without a word said
    // builds again to the same bytes.
    if (whole && parsed.Problems.empty())
        FUZZ_REQUIRE(BuildDocumentRecord(parsed.Fields) == record);
    for (size_t i = 0; i < DocumentFieldInfos.size(); ++i)
        if (!parsed.Read[i]) FUZZ_REQUIRE((parsed.Fields.*DocumentFieldInfos[i].Member).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 0) {
        Check(std::string(rest));
    } else if (data[0] == 0xEC) {
        const TEciContent content = ContentOfEciProtocol(rest);
        // A designator's digits and doubled backslashes only ever shrink the content.
        FUZZ_REQUIRE(content.Ecis.size() <= rest.size() / 7);
        Check(content.Record);
    } else {
        const TDocumentFields fields = FieldsFrom(rest);
        const std::string record = BuildDocumentRecord(fields);
        const TParsedRecord parsed = ParseDocumentRecord(record);
        Check(record);
        // Values of code page 936 text without carets cannot be misread.
        const bool plain =
            std::all_of(DocumentFieldInfos.begin(), DocumentFieldInfos.end(),
                        [&](const TDocumentFieldInfo& info) {
                            const std::string& value = fields.*info.Member;
                            return value.find('^') == std::string::npos && !FindInvalidGbk(value);
                        });
        if (plain) FUZZ_REQUIRE(!parsed.Ambiguous && BuildDocumentRecord(parsed.Fields) == record);
    }
    return 0;
}
