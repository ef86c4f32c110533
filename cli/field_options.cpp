/*
 * Sends a command's bytes either to standard output or to a file. PrepareStandardStreams must run
 * first, so that on Windows the standard streams carry bytes unchanged. WriteOutput then treats an
 * empty path or "-" as standard output and hands any other path to WriteFileWhole.
 */
#include "field_options.h"

#include "docx_file.h"
#include "field_values.h"
#include "layout_reader.h"

#include <ctime>

namespace {

// Option i names field i of DocumentFieldInfos, whose label the messages use.
static_assert([] {
    // The lambda runs at compile time, so options and field infos that differ in order stop the
    // build.
    for (size_t i = 0; i < FieldOptions.size(); ++i) {
        if (FieldOptions[i].Member != DocumentFieldInfos[i].Member) return false;
    }
    return true;
}());

} // namespace

std::string FieldOptionsHelp() {
    std::string help = "Field options (UTF-8 values; --name VALUE or --name=VALUE):\n";
    for (size_t i = 0; i < FieldOptions.size(); ++i) {
        const TFieldOption& option = FieldOptions[i];
        const TDocumentFieldInfo& info = DocumentFieldInfos[i];
        // Names are padded to 20 columns so the labels line up; for example, "urgency" (7
        // characters) gets 13 spaces.
        help += "  --" + std::string(option.Name) + " VALUE" +
                std::string(20 - option.Name.size(), ' ') + std::string(info.Label) +
                (info.MultiLine ? " (may span lines)" : "") + "\n";
    }
    help += "  --fields-from FILE.docx     the fields an official document states by its\n"
            "                              layout, as \"trelvanic-cli fields\" reads them;\n"
            "                              the field options above override them\n";
    help += "\nUnset fields take the window's start values: secrecy level and urgency\n"
            "\"无\", both dates today (yyyymmdd, local time), every other field empty.\n"
            "In the title and the custom field a line break (LF or CR LF) becomes CR LF,\n"
            "as the window's multi-line fields give it; other fields are single lines.\n"
            "A character that code page 936 cannot represent is refused (exit 1).\n";
    return help;
}

TDocumentFields ReadFieldOptions(const TCommandLine& line) {
    // The start values depend on the current time, which gives today's dates.
    TDocumentFields fields = StartDocumentFields(std::time(nullptr));
    if (const std::optional<std::string> document = line.Value(FieldsFromOption)) {
        if (document->empty()) line.Fail("The option \"--fields-from\" needs a .docx document.");
        // The document's proposals are applied before the loop below, so any option given
        // overrides them.
        fields = WithProposals(std::move(fields), ReadOfficialLayout(ReadDocxFile(*document)));
    }
    for (size_t i = 0; i < FieldOptions.size(); ++i) {
        const TFieldOption& option = FieldOptions[i];
        const TDocumentFieldInfo& info = DocumentFieldInfos[i];
        const std::optional<std::string> value = line.Value(option.Name);
        if (!value) continue;
        // The single-line check looks at the raw UTF-8 value, before FieldValue converts it.
        if (!info.MultiLine && value->find_first_of("\r\n") != std::string::npos) {
            line.Fail("The field \"" + std::string(info.Label) + "\" (--" +
                      std::string(option.Name) +
                      ") is a single line, but its value holds a line break.");
        }
        // Assigns through the member pointer, so option i fills the member it names.
        fields.*option.Member = FieldValue(info, *value);
    }
    return fields;
}
