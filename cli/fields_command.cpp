// trelvanic-cli fields: the fields an official document states by its layout
// (GB/T 9704), read from its .docx: what the clerk would otherwise type,
// each value with where it was read and how sure the reading is.
#include "command_line.h"
#include "command_table.h"
#include "distinct_output.h"
#include "docx_file.h"
#include "fields_report.h"
#include "layout_reader.h"
#include "output.h"

#include <string>

namespace {

// "format" and "output" take values; 'o' and 'h' are their short forms.
constexpr TOptionSpec OptionSpecs[] = {
    {"format", true},
    {"output", true, 'o'},
    {"help", false, 'h'},
};

// The help text; its JSON description lists the keys FieldsReportJson is expected to write.
constexpr std::string_view Help =
    "Usage: trelvanic-cli fields FILE.docx [--format text|json] [--output FILE]\n\n"
    "Reads the fields an official document states by the national layout (GB/T 9704)\n"
    "from its Word document: issuing unit (masthead, signature), document type (the\n"
    "title's genre word), document number, main recipient, title, secrecy level and\n"
    "period, urgency, date of the document and release level. Barcode number, barcode\n"
    "maker, barcode date and the custom field are never in a document's layout.\n\n"
    "  --format text   for reading on a terminal (default): the window's labels, each\n"
    "                  value with its certainty and paragraph, then the fields not read\n"
    "  --format json   {\"file\", \"fields\": {\"BarcodeNumber\", ..., \"CustomField\"},\n"
    "                  \"not_read\", \"why_not_read\"}; a field read is {\"value\",\n"
    "                  \"certainty\" (certain, likely or guessed), \"reason\", \"sources\":\n"
    "                  [{\"paragraph\", \"text\"}]}, a field not read null (UTF-8)\n"
    "  -o, --output FILE  write there instead of standard output (whole or not at all)\n"
    "  -h, --help      print this help\n\n"
    "Only .docx is read: save a .doc, a .wps or a document with a password as .docx.\n"
    "Files are untrusted: at most 64 MiB, the document part 32 MiB unpacked.\n"
    "To fill a record from it: trelvanic-cli record --fields-from FILE.docx [FIELD OPTIONS]\n\n"
    "Exit codes: 0 the document was read (whatever it stated), 1 it could not be read,\n"
    "2 usage error.\n";

} // namespace

// Every usage check runs before the document is opened, so a usage error never costs a read of a
// large file.
void RunFieldsCommand(std::span<const std::string> args) {
    const TCommandLine line("fields", args, OptionSpecs);
    if (line.Has("help")) {
        WriteOutput({}, Help);
        return;
    }
    // Exactly one positional argument is accepted: the document.
    if (line.Positionals().empty()) line.Fail("Give the .docx document to read.");
    if (line.Positionals().size() > 1)
        line.Fail("Give one document; \"" + line.Positionals()[1] + "\" is one too many.");
    const std::string format = line.Value("format").value_or("text");
    // The format is validated before reading, because reading the document is the costly step.
    if (format != "text" && format != "json")
        line.Fail("The option \"--format\" takes text or json, not \"" + format + "\".");

    const std::string& file = line.Positionals().front();
    // The report may not be written over the document it is read from.
    RefuseOutputOverInput(line, {{"", file}}, {{"output", line.Value("output")}});
    // The document is read once, and the chosen report is built from that one reading.
    const TLayoutReading reading = ReadOfficialLayout(ReadDocxFile(file));
    // An absent --output becomes "", which WriteOutput sends to standard output.
    WriteOutput(line.Value("output").value_or(""), format == "json"
                                                       ? FieldsReportJson(file, reading)
                                                       : FieldsReportText(file, reading));
}
