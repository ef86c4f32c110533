// trelvanic-cli-batch: the batch command in a program of its own, which
// trelvanic-cli runs for "trelvanic-cli batch"; only it loads the table readers.
#include "cli_error.h"
#include "command_table.h"
#include "output.h"

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunReportingErrors([&] { RunBatchCommand(args); });
}
