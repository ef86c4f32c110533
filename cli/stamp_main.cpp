// trelvanic-cli-stamp: the stamp command in a program of its own, which
// trelvanic-cli runs for "trelvanic-cli stamp"; only it and the fields
// program load the XML reader (expat), which cost every other command's
// start measurably (hyperfine, "record": about 0.07 ms, 4 %, more).
#include "cli_error.h"
#include "command_table.h"
#include "output.h"

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunReportingErrors([&] { RunStampCommand(args); });
}
