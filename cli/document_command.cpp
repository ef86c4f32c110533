// trelvanic-cli document: the document of the window's export, made by the
// document core: the same bytes the window's export writes, without a
// window, a clipboard or a word processor.
#include "cli_error.h"
#include "command_line.h"
#include "command_table.h"
#include "distinct_output.h"
#include "document_file.h"
#include "document_record.h"
#include "docx_writer.h"
#include "export_document.h"
#include "field_options.h"
#include "field_warnings.h"
#include "gbk_codec.h"
#include "output.h"
#include "registration_output.h"
#include "picture_formats.h"
#include "symbol_output.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <unistd.h>
#endif

namespace {

// WithFieldOptions puts the fourteen field options and --fields-from ahead of these eleven, so the
// command takes 26 declarations. The second member tells whether the option takes a value, and 'h'
// is the short form of --help.
constexpr auto OptionSpecs = WithFieldOptions(std::array<TOptionSpec, 11>{{
    {"register", false},
    {"store", true},
    {"registered-by", true},
    {"again", false},
    {"output", true},
    {"output-dir", true},
    {"png", true},
    {"opener", true},
    {"module-mm", true},
    {"line-height", true},
    {"help", false, 'h'},
}});

// The help is built by concatenation: FieldOptionsHelp supplies the field block, and the register
// switch and option texts are spliced in before the exit-code notes.
std::string Help() {
    return "Usage: trelvanic-cli document [FIELD OPTIONS] (--output FILE.docx | --output-dir DIR)\n"
           "                              [--png FILE] [--opener PROGRAM]\n\n"
           "Writes the Word document of the window's export to Word: the bold information\n"
           "text, the barcode picture and the usage note, as the window's\n"
           "\"输出到word文档\" does.\n\n" +
           FieldOptionsHelp() +
           "\nOutput:\n"
           "  --output FILE      the .docx to write (not the --fields-from document); an\n"
           "                     existing file is replaced whole\n"
           "  --output-dir DIR   a new .docx in DIR named from the barcode number and the\n"
           "                     time, as the window names it, never replacing a file;\n"
           "                     its path is printed\n"
           "  --png FILE         also write the barcode picture that the window puts on\n"
           "                     the clipboard (PNG, one pixel per module, rows two high)\n"
           "  --module-mm X      the symbol's module width in the document, 0.05 to 10\n"
           "                     millimetres (default 0.2646, 1/96 inch, as the window's)\n"
           "  --line-height N    its row height in modules, 1 to 10 (default 2)\n"
           "  --opener PROGRAM   run PROGRAM with the document's path once it is written\n"
           "  -h, --help         print this help\n\n"
           "Register (trelvanic-cli register) the document as sent once it is written:\n" +
           std::string(RegisterSwitchHelp) + std::string(RegisterOptionsHelp) +
           "A barcode number the register has issued with another record leaves the\n"
           "document written but not registered (exit 8), unless --again.\n\n"
           "The symbol is a vector picture (EMF) at its exact size inside a quiet zone of\n"
           "two modules. It is read back before anything is written; a symbol that does\n"
           "not read back as its record leaves nothing written (exit 7).\n"
           "A record too long for one symbol is refused with \"The text is too big\" (exit 3).\n";
}

// Starts the program without waiting for it, with the document's path as its one argument. The
// program is looked up as the platform's spawn call does, and the child is never waited for. A
// failure is reported as the command's failure even though the document already exists, which is
// why the message says it was written.
void Open(const std::string& program, const std::string& path) {
#ifdef _WIN32
    const bool started =
        _spawnlp(_P_NOWAIT, program.c_str(), program.c_str(), path.c_str(), nullptr) != -1;
    // errno is read straight after the call, before anything else can change it.
    const int error = errno;
#else
    std::array<char*, 3> argv{const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                              nullptr};
    pid_t child = 0;
    // posix_spawnp returns its error number instead of setting errno, and the child inherits this
    // process's environment; its process id is not used afterwards.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    const bool started = error == 0;
#endif
    if (!started)
        throw CliError(ExitCode::Failure,
                       "The document \"" + path + "\" was written, but \"" + program +
                           "\" cannot be started: " + std::strerror(error) + ".");
}

} // namespace

// Validates the whole command line, builds the document and the optional picture in memory, then
// writes the document, the picture, runs the opener and registers, in that order.
void RunDocumentCommand(std::span<const std::string> args) {
    const TCommandLine line("document", args, OptionSpecs);
    if (line.Has("help")) {
        WriteOutput({}, Help());
        return;
    }
    if (!line.Positionals().empty())
        line.Fail("Unexpected argument \"" + line.Positionals().front() + "\".");
    const std::optional<std::string> output = line.Value("output");
    const std::optional<std::string> folder = line.Value("output-dir");
    // Exactly one destination is accepted: both is refused here, and neither is refused just
    // below.
    if (output && folder) line.Fail("Give --output or --output-dir, not both.");
    // "-" and empty values are refused because the document needs a real path: the opener and the
    // register are both given that path afterwards.
    if ((!output && !folder) || (output && (output->empty() || *output == "-")) ||
        (folder && folder->empty()))
        line.Fail("The document needs a file to go to: --output FILE.docx or --output-dir DIR.");
    const std::optional<std::string> png = line.Value("png");
    const std::optional<std::string> opener = line.Value("opener");
    if (opener && opener->empty()) line.Fail("The option \"--opener\" needs a program.");
    // The .docx and the PNG may not be the --fields-from document, so writing can never overwrite
    // the document being read.
    RefuseOutputOverInput(line, {{FieldsFromOption, line.Value(FieldsFromOption)}},
                          {{"output", output}, {"png", png}});
    TSymbolGeometry geometry;
    // value_or keeps the TSymbolGeometry default when the option is absent, so the help's defaults
    // come from that type.
    geometry.ModuleMillimetres = ModuleMillimetres(line).value_or(geometry.ModuleMillimetres);
    // The row height must lie from 1 to 10 modules; a value outside that range is a usage error.
    geometry.LineHeight = line.Integer("line-height", 1, 10).value_or(geometry.LineHeight);
    const TDocumentFields fields = ReadFieldOptions(line);
    PrintWarnings(RecordFieldWarnings(fields));
    // The register is opened before anything is built, so if opening it throws, no file has been
    // written yet.
    const std::unique_ptr<TCliRegister> store = OpenCliRegisterIfAsked(line);

    // Everything is made, and read back, before anything is written.
    const std::string content = WriteDocx(BuildExportDocument(fields, geometry));
    // The PNG bytes are encoded only when --png is given, and before either file is written, so a
    // failure here leaves nothing on disk.
    const std::string picture =
        png ? EncodePng(WindowSymbolPicture(BuildDocumentRecord(fields))) : std::string();
    std::string path;
    if (output) {
        path = *output;
        // SaveDocumentAs replaces an existing file at this path whole.
        SaveDocumentAs(content, path);
    } else {
        // The new file's name comes from the barcode number, converted from GBK to UTF-8, and the
        // current time. The path is printed because the caller cannot know it otherwise.
        path = SaveNewDocument(content, *folder, GbkToUtf8(fields.BarcodeNumber, "条码编号"),
                               std::time(nullptr))
                   .string();
        WriteOutput({}, path + "\n");
    }
    // The picture is written only after the document exists.
    if (png) WriteOutput(*png, picture);
    // The opener runs after both files are written, so it never sees a half-written document.
    if (opener) Open(*opener, path);
    // Registration comes last so that the recorded path already holds the document. A number
    // already issued with another record therefore leaves the document in place.
    RegisterWrittenDocument(store.get(), BuildDocumentRecord(fields), TSourceKind::Export, path);
}
