#include "shared_strings.h"

#include "workbook_names.h"
#include "workbook_text.h"
#include "xml_reader.h"

namespace {

// <si> holds its text in <t>, or in rich-text runs <r><t>; the phonetic
// guide of East Asian text (<rPh><t>) is not part of it.
class TSharedStringsReader final : public TXmlHandler {
public:
    TSharedStringsReader(std::string& text, std::vector<size_t>& ends) : Joined(text), Ends(ends) {}

    void StartElement(const TXmlName& name, const TXmlAttributes&) override {
        if (IsSheetElement(name, "si")) {
            InString = true;
            Current.clear();
        } else if (InString && IsSheetElement(name, "rPh")) {
            ++Phonetic;
        } else if (InString && Phonetic == 0 && IsSheetElement(name, "t")) {
            InText = true;
        }
    }

    void EndElement(const TXmlName& name) override {
        if (IsSheetElement(name, "t")) {
            InText = false;
        } else if (IsSheetElement(name, "rPh") && Phonetic > 0) {
            --Phonetic;
        } else if (InString && IsSheetElement(name, "si")) {
            Joined += WorkbookText(Current);
            Ends.push_back(Joined.size());
            InString = false;
        }
    }

    void Text(std::string_view text) override {
        if (InText) Current += text;
    }

private:
    std::string& Joined;
    std::vector<size_t>& Ends;
    std::string Current;
    bool InString = false;
    bool InText = false;
    size_t Phonetic = 0;
};

} // namespace

TSharedStrings::TSharedStrings(std::string_view xml, std::string_view partName) {
    TSharedStringsReader reader(Text, Ends);
    ParseXmlPart(WorkbookKind, xml, partName, reader);
}

std::string_view TSharedStrings::operator[](size_t index) const {
    const size_t begin = index == 0 ? 0 : Ends[index - 1];
    return std::string_view(Text).substr(begin, Ends[index] - begin);
}
