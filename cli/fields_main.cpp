// trelvanic-cli-fields: reading official documents (.docx) in a program of
// its own, which trelvanic-cli runs for "fields" and for "record" and
// "document" given --fields-from; only it loads the XML reader. The first
// argument names the command.
#include "cli_error.h"
#include "command_table.h"
#include "output.h"

#include <span>
#include <string>
#include <vector>

namespace {

void Run(const std::vector<std::string>& args) {
    const std::string command = args.empty() ? std::string() : args.front();
    const std::span<const std::string> rest =
        args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);
    if (command == "fields")
        RunFieldsCommand(rest);
    else if (command == "record")
        RunRecordCommand(rest);
    else if (command == "document")
        RunDocumentCommand(rest);
    else
        throw CliError(ExitCode::Usage, "trelvanic-cli-fields runs fields, record or document; "
                                        "use it through trelvanic-cli.");
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunReportingErrors([&] { Run(args); });
}
