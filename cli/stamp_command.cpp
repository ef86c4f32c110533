// trelvanic-cli stamp: the record's symbol stamped into the clerk's own Word
// document, on its first page at a corner, every other part of the package
// left as it was.
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "distinct_output.h"
#include "document_record.h"
#include "registration_output.h"
#include "docx_stamp_file.h"
#include "field_options.h"
#include "field_warnings.h"
#include "output.h"
#include "file_identity.h"
#include "stamp_symbol.h"
#include "symbol_output.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Eleven stamp options, merged with the field options; the flag is true for the options that take
// a value (store, output, corner, the offsets), and help also answers to -h.
constexpr auto OptionSpecs = WithFieldOptions(std::array<TOptionSpec, 11>{{
    {"register", false},
    {"store", true},
    {"registered-by", true},
    {"again", false},
    {"output", true},
    {"replace", false},
    {"corner", true},
    {"x-mm", true},
    {"y-mm", true},
    {"module-mm", true},
    {"help", false, 'h'},
}});

// Offsets reach across the largest page a word processor sets (22 inches).
constexpr double MaxOffsetMillimetres = 600;

// Built at each call, since it joins the field and register help texts.
std::string Help() {
    return "Usage: trelvanic-cli stamp FILE.docx (--output OUT.docx | --replace) [FIELD OPTIONS]\n"
           "                           [--corner CORNER] [--x-mm N] [--y-mm N] [--module-mm X]\n\n"
           "Stamps the document barcode of the fields into a Word document (.docx): a vector\n"
           "picture (EMF) at its exact size, anchored to the first page in front of the text,\n"
           "which it leaves as it is. Every other part of the document is kept byte for byte.\n"
           "A document stamped before gets its symbol replaced, not a second one.\n\n" +
           FieldOptionsHelp() +
           "\nOutput:\n"
           "  --output FILE      the stamped .docx to write (not FILE.docx itself); an\n"
           "                     existing file is replaced whole\n"
           "  --replace          write the stamped document over FILE.docx instead (through\n"
           "                     a symbolic link to the document it names; a document\n"
           "                     with other hard links is refused)\n\n"
           "Position:\n"
           "  --corner CORNER    top-left (default), top-right, bottom-left or bottom-right\n"
           "  --x-mm N           millimetres from the corner's left or right page edge to the\n"
           "                     symbol (default: the page's left or right margin, so that\n"
           "                     the symbol lines up with the text)\n"
           "  --y-mm N           millimetres from the corner's top or bottom page edge to the\n"
           "                     symbol (default: centred in the top or bottom margin)\n"
           "  --module-mm X      the symbol's module width, 0.05 to 10 millimetres (default\n"
           "                     0.2646, 1/96 inch, as the window's)\n"
           "  -h, --help         print this help\n\n"
           "Register (trelvanic-cli register) the document as sent once it is stamped:\n" +
           std::string(RegisterSwitchHelp) + std::string(RegisterOptionsHelp) +
           "\nA symbol that does not fit in the margin there is still stamped, with a warning on\n"
           "standard error. The symbol is read back before anything is written; one that does\n"
           "not read back as its record leaves nothing written (exit 7). A record too long\n"
           "for one symbol is refused with \"The text is too big\" (exit 3).\n";
}

// Empty when the option is absent; a value outside 0 to 600 ends the command with a usage error,
// so --x-mm 700 fails with "takes 0 to 600 millimetres".
std::optional<double> Offset(const TCommandLine& line, std::string_view name) {
    const std::optional<double> value = line.Real(name);
    if (value && (*value < 0 || *value > MaxOffsetMillimetres)) {
        line.Fail("The option \"--" + std::string(name) + "\" takes 0 to " +
                  std::to_string(static_cast<int>(MaxOffsetMillimetres)) + " millimetres.");
    }
    return value;
}

} // namespace

void RunStampCommand(std::span<const std::string> args) {
    const TCommandLine line("stamp", args, OptionSpecs);
    // Help is checked first, so "stamp --help" needs no document.
    if (line.Has("help")) {
        WriteOutput({}, Help());
        return;
    }
    // Exactly one positional argument is accepted: the document to stamp.
    if (line.Positionals().empty()) line.Fail("Name the Word document to stamp (FILE.docx).");
    if (line.Positionals().size() > 1)
        line.Fail("Unexpected argument \"" + line.Positionals()[1] + "\".");
    const std::filesystem::path input = line.Positionals().front();
    const std::optional<std::string> output = line.Value("output");
    const bool replace = line.Has("replace");
    if (output && replace) line.Fail("Give --output or --replace, not both.");
    // The stamped document must go to a file: an empty --output or "-" (standard output) is
    // refused, as is giving neither option.
    if (!replace && (!output || output->empty() || *output == "-"))
        line.Fail("The stamped document needs a file to go to: --output OUT.docx, or --replace "
                  "to write it over FILE.docx.");
    // An output that is the input itself is refused, so that only --replace ever writes over the
    // document.
    if (output && SameDestination(input, *output))
        line.Fail("The output is the document itself: give --replace to write over it.");
    // The output may not overwrite the file the fields are read from either.
    RefuseOutputOverInput(line, {{FieldsFromOption, line.Value(FieldsFromOption)}},
                          {{"output", output}});

    // Corner and offsets keep the defaults of TStampPosition unless given; absent offsets stay
    // empty, which leaves the default placement from the page margins.
    TStampPosition position;
    if (const std::optional<std::string> corner = line.Value("corner")) {
        const std::optional<TStampCorner> named = StampCornerNamed(*corner);
        if (!named) {
            line.Fail("The option \"--corner\" takes top-left, top-right, bottom-left or "
                      "bottom-right, not \"" +
                      *corner + "\".");
        }
        position.Corner = *named;
    }
    position.XMillimetres = Offset(line, "x-mm");
    position.YMillimetres = Offset(line, "y-mm");
    TSymbolGeometry geometry;
    // Without --module-mm the geometry's own default module width is kept.
    geometry.ModuleMillimetres = ModuleMillimetres(line).value_or(geometry.ModuleMillimetres);
    const TDocumentFields fields = ReadFieldOptions(line);
    // Field warnings are printed but never stop the stamp.
    PrintWarnings(RecordFieldWarnings(fields));
    // The register is opened before anything is stamped, so a store that cannot be opened leaves
    // no file written.
    const std::unique_ptr<TCliRegister> store = OpenCliRegisterIfAsked(line);

    // Everything is made, and the symbol read back, before anything is written.
    const TDocumentPicture symbol = StampSymbol(BuildDocumentRecord(fields), geometry);
    const std::filesystem::path target =
        replace ? StampReplaceTarget(input) : std::filesystem::path(*output);
    const TStampResult stamped = StampDocxFileTo(input, target, symbol, position);
    // Placement warnings, such as a symbol too big for its margin, are printed after the file is
    // written.
    PrintWarnings(stamped.Placement.Warnings);
    // The record is built again from the same fields, and the entry names the file actually
    // written, which under --replace is the target found from the input.
    RegisterWrittenDocument(store.get(), BuildDocumentRecord(fields), TSourceKind::Stamp, target.string());
}
