// trelvanic-cli: the document barcode record, the PDF417 engine and the
// documents around them from the command line. main dispatches to a
// subcommand and turns errors into exit codes; nothing else happens here.
#include "cli_error.h"
#include "command_table.h"
#include "output.h"

#include <new>
#include <string>
#include <vector>

namespace {

// Each command from CliCommands is listed with its name padded to 10 columns; for example, a
// 6-letter name gets 4 spaces before its summary.
std::string ToolHelp() {
    std::string help = "Usage: trelvanic-cli COMMAND [OPTIONS]\n"
                       "       trelvanic-cli --help | --version\n\n"
                       "Commands:\n";
    for (const TCliCommand& command : CliCommands()) {
        help += "  " + std::string(command.Name) + std::string(10 - command.Name.size(), ' ') +
                std::string(command.Summary) + "\n";
    }
    help += "\nRun \"trelvanic-cli COMMAND --help\" for a command's options.\n"
            "Exit codes: 0 success, 1 input, output or conversion failure, 2 usage error,\n"
            "3 the text is too big for one symbol, 4 bad raw codewords, 5 batch: some rows\n"
            "not written, 6 scan: some file held no document barcode, 7 a symbol did not\n"
            "read back as its bytes (nothing written), 8 some documents were already in the\n"
            "register (the rest were registered).\n";
    return help;
}

// Only the first argument picks what runs, so --help and --version count only in that position.
void Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        throw CliError(ExitCode::Usage, "No command given. See \"trelvanic-cli --help\".");
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "-h") {
        WriteOutput({}, ToolHelp());
        return;
    }
    if (name == "--version") {
        // TRELVANIC_VERSION is joined to the literals at compile time, so it must expand to a
        // string literal.
        WriteOutput({}, "trelvanic-cli " TRELVANIC_VERSION "\n");
        return;
    }
    for (const TCliCommand& command : CliCommands()) {
        if (command.Name == name) {
            // Running out of memory inside a command becomes a Failure with advice; other
            // exceptions pass on unchanged to RunReportingErrors.
            try {
                // The command receives the arguments after its own name.
                command.Run(std::span(args).subspan(1));
            } catch (const std::bad_alloc&) {
                throw CliError(ExitCode::Failure,
                               "Not enough memory to finish \"trelvanic-cli " + name +
                                   "\": close other programs, or give it smaller files, and "
                                   "try again.");
            }
            return;
        }
    }
    throw CliError(ExitCode::Usage,
                   "Unknown command \"" + name + "\". See \"trelvanic-cli --help\".");
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    // The streams are prepared before any command can read or write them.
    return RunReportingErrors([&] { Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
