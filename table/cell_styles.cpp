/*
 * Reads a workbook's styles part into one number format per cell format index. In one ParseXmlPart
 * pass, TStylesReader collects the workbook's own format codes by id and, in order, the numFmtId
 * of each xf under cellXfs. The constructor then resolves each id, preferring the workbook's code
 * and falling back to BuiltInNumberFormat. Of looks up a cell's style index in that list.
 */
#include "cell_styles.h"

#include "file_error.h"
#include "workbook_names.h"
#include "xml_reader.h"

#include <charconv>
#include <map>
#include <optional>
#include <string>

namespace {

// Takes the whole text as an unsigned decimal; a sign, other characters or a value beyond size_t
// give none.
std::optional<size_t> Number(std::optional<std::string_view> text) {
    size_t value = 0;
    if (!text) return std::nullopt;
    const char* end = text->data() + text->size();
    const auto parsed = std::from_chars(text->data(), end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
    return value;
}

// <numFmts> (the workbook's own formats, by id) and the number format of
// each <xf> in <cellXfs>; <cellStyleXfs> holds the named styles', not the
// cells'.
class TStylesReader final : public TXmlHandler {
public:
    explicit TStylesReader(std::string_view partName) : FPartName(partName) {}

    std::map<size_t, TNumberFormat> Codes;
    std::vector<size_t> CellFormatIds;

    void StartElement(const TXmlName& name, const TXmlAttributes& attributes) override {
        if (IsSheetElement(name, "numFmt")) {
            const std::optional<size_t> id = Number(attributes.Plain("numFmtId"));
            if (!id) return;
            // A repeated id replaces the earlier code, but the count is checked before that, so at
            // MaxCellStyles entries it still throws.
            if (Codes.size() == MaxCellStyles) ThrowTooMany("number formats");
            Codes[*id] = NumberFormatOfCode(attributes.Plain("formatCode").value_or(""));
        } else if (IsSheetElement(name, "cellXfs")) {
            FInCellFormats = true;
        } else if (FInCellFormats && IsSheetElement(name, "xf")) {
            if (CellFormatIds.size() == MaxCellStyles) ThrowTooMany("cell formats");
            // An xf without a readable numFmtId gets format id 0.
            CellFormatIds.push_back(Number(attributes.Plain("numFmtId")).value_or(0));
        }
    }
    void EndElement(const TXmlName& name) override {
        if (IsSheetElement(name, "cellXfs")) FInCellFormats = false;
    }
    void Text(std::string_view) override {}

private:
    [[noreturn]] void ThrowTooMany(std::string_view what) const {
        throw TFileError(WorkbookKind, "holds more than " + std::to_string(MaxCellStyles) + " " +
                                           std::string(what) + " in its part " +
                                           std::string(FPartName) + ", which is the limit.");
    }

    std::string_view FPartName;
    bool FInCellFormats = false;
};

} // namespace

TCellStyles::TCellStyles(std::string_view xml, std::string_view partName) {
    TStylesReader reader(partName);
    ParseXmlPart(WorkbookKind, xml, partName, reader);
    FFormats.reserve(reader.CellFormatIds.size());
    for (const size_t id : reader.CellFormatIds) {
        const auto code = reader.Codes.find(id);
        FFormats.push_back(code != reader.Codes.end() ? code->second : BuiltInNumberFormat(id));
    }
}

TNumberFormat TCellStyles::Of(size_t index) const {
    return index < FFormats.size() ? FFormats[index] : TNumberFormat{};
}
