// "trelvanic-cli scan" and "trelvanic-cli batch" run the program of their own
// that lies beside trelvanic-cli (a build tree, or an install into one
// folder), else in the installed libexec folder, with the same arguments and
// the same standard streams.
#include "cli_error.h"
#include "command_table.h"
#include "companion_program.h"
#include "field_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::path FindProgram(const std::string& name) {
    if (const std::optional<fs::path> found = FindCompanionProgram(name)) return *found;
    throw CliError(ExitCode::Failure,
                   "The program \"" + name + "\" is not installed beside trelvanic-cli.");
}

// Does not return: the program takes over, or an error is thrown.
void Forward(const std::string& name, std::span<const std::string> args) {
    const std::string program = FindProgram(name).string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
#ifdef _WIN32
    const intptr_t status = _spawnv(_P_WAIT, program.c_str(), argv.data());
    if (status != -1) std::exit(static_cast<int>(status));
#else
    ::execv(program.c_str(), argv.data());
#endif
    throw CliError(ExitCode::Failure,
                   "Cannot run \"" + program + "\": " + std::strerror(errno) + ".");
}

// A command handed over with its name: the fields program runs several.
void ForwardCommand(const std::string& name, std::string_view command,
                    std::span<const std::string> args) {
    std::vector<std::string> all{std::string(command)};
    all.insert(all.end(), args.begin(), args.end());
    Forward(name, all);
}

bool NamesFieldsFrom(std::span<const std::string> args) {
    const std::string option = "--" + std::string(FieldsFromOption);
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == option || arg.starts_with(option + "=")) return true;
    }
    return false;
}

} // namespace

void ForwardScanCommand(std::span<const std::string> args) {
    Forward("trelvanic-cli-scan", args);
}

void ForwardBatchCommand(std::span<const std::string> args) {
    Forward("trelvanic-cli-batch", args);
}

void ForwardStampCommand(std::span<const std::string> args) {
    Forward("trelvanic-cli-stamp", args);
}

void ForwardFieldsCommand(std::span<const std::string> args) {
    ForwardCommand("trelvanic-cli-fields", "fields", args);
}

void RecordOrForward(std::span<const std::string> args) {
    if (NamesFieldsFrom(args)) ForwardCommand("trelvanic-cli-fields", "record", args);
    RunRecordCommand(args);
}

void DocumentOrForward(std::span<const std::string> args) {
    if (NamesFieldsFrom(args)) ForwardCommand("trelvanic-cli-fields", "document", args);
    RunDocumentCommand(args);
}

// trelvanic-cli hands every command with --fields-from over before reading it.
TDocumentFields WithFieldsStatedBy(const std::string&, TDocumentFields) {
    throw CliError(ExitCode::Failure, "The option \"--fields-from\" is read by trelvanic-cli-fields.");
}
