/*
 * Parses the shared strings part into one joined text and a list of end offsets. ParseXmlPart
 * drives the reader, which collects each <si>'s <t> text outside phonetic runs, decodes it with
 * WorkbookText, appends it and records where it ends. Indexing then slices the joined text between
 * the previous end and this one.
 */
#include "shared_strings.h"

#include "workbook_names.h"
#include "workbook_text.h"
#include "xml_reader.h"

namespace {

// <si> holds its text in <t>, or in rich-text runs <r><t>; the phonetic
// guide of East Asian text (<rPh><t>) is not part of it.
class TSharedStringsReader final : public TXmlHandler {
public:
    TSharedStringsReader(std::string& text, std::vector<size_t>& ends) : FJoined(text), FEnds(ends) {}

    void StartElement(const TXmlName& name, const TXmlAttributes&) override {
        if (IsSheetElement(name, "si")) {
            FInString = true;
            FCurrent.clear();
        } else if (FInString && IsSheetElement(name, "rPh")) {
            // A counter rather than a flag, so text stays skipped until every open <rPh> has
            // closed.
            ++FPhonetic;
        } else if (FInString && FPhonetic == 0 && IsSheetElement(name, "t")) {
            FInText = true;
        }
    }

    void EndElement(const TXmlName& name) override {
        if (IsSheetElement(name, "t")) {
            FInText = false;
        } else if (IsSheetElement(name, "rPh") && FPhonetic > 0) {
            --FPhonetic;
        } else if (FInString && IsSheetElement(name, "si")) {
            FJoined += WorkbookText(FCurrent);
            FEnds.push_back(FJoined.size());
            FInString = false;
        }
    }

    void Text(std::string_view text) override {
        if (FInText) FCurrent += text;
    }

private:
    std::string& FJoined;
    std::vector<size_t>& FEnds;
    std::string FCurrent;
    bool FInString = false;
    bool FInText = false;
    size_t FPhonetic = 0;
};

} // namespace

TSharedStrings::TSharedStrings(std::string_view xml, std::string_view partName) {
    TSharedStringsReader reader(FText, FEnds);
    ParseXmlPart(WorkbookKind, xml, partName, reader);
}

std::string_view TSharedStrings::operator[](size_t index) const {
    // String 0 starts at offset 0, and string i starts where string i-1 ended. E.g. ends {3,3,8}
    // give index 1 the empty span 3..3 and index 2 the span 3..8.
    const size_t begin = index == 0 ? 0 : FEnds[index - 1];
    return std::string_view(FText).substr(begin, FEnds[index] - begin);
}
