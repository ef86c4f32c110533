/*
 * Makes UTF-8 text into code page 936 field values, passing the field's label to Utf8ToGbk with
 * each value, and gives the window's start values.
 */
#include "field_values.h"

#include "exception.h"
#include "gbk_codec.h"
#include "local_time.h"

namespace {

std::string WithCrLfLineBreaks(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR is added only before an LF that lacks one: "a\nb\r\nc" becomes "a\r\nb\r\nc", and a
        // lone CR stays as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
        result += text[i];
    }
    return result;
}

} // namespace

TDocumentFields StartDocumentFields(std::time_t now) {
    TDocumentFields fields;
    const std::string none = Utf8ToGbk("无", "秘密等级");
    fields.SecrecyLevel = none;
    fields.Urgency = none;
    fields.DocumentDate = FormatLocalTime(now, "%Y%m%d");
    // Both dates come from the one formatted day.
    fields.BarcodeDate = fields.DocumentDate;
    return fields;
}

std::string FieldValue(const TDocumentFieldInfo& field, std::string_view utf8) {
    if (field.MultiLine) return Utf8ToGbk(WithCrLfLineBreaks(utf8), field.Label);
    if (utf8.find_first_of("\r\n") != std::string_view::npos)
        throw Exception("The field \"" + std::string(field.Label) +
                        "\" is a single line, but its value holds a line break.");
    return Utf8ToGbk(utf8, field.Label);
}
