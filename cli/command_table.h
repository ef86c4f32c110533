// The subcommands of trelvanic-cli. A subcommand is one file with one Run
// function, registered in the table in command_table.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct TCliCommand {
    std::string_view Name;
    std::string_view Summary; // one line for the tool's --help
    // Runs the subcommand on the arguments after its name; errors are thrown
    // (CliError, Exception) and turned into exit codes by main.
    void (*Run)(std::span<const std::string> args);
};

std::span<const TCliCommand> CliCommands();

void RunRecordCommand(std::span<const std::string> args);
void RunEncodeCommand(std::span<const std::string> args);
void RunDocumentCommand(std::span<const std::string> args);
// Reading scans needs image, PDF and symbol readers, and a batch the table
// readers, that would make every other command start slower: programs of
// their own do it, and the commands hand their arguments over
// (program_forwarding.cpp).
void ForwardScanCommand(std::span<const std::string> args);
void RunScanCommand(std::span<const std::string> args);
void ForwardBatchCommand(std::span<const std::string> args);
void RunBatchCommand(std::span<const std::string> args);
// Stamping a .docx needs the XML reader too: trelvanic-cli-stamp.
void ForwardStampCommand(std::span<const std::string> args);
void RunStampCommand(std::span<const std::string> args);
// Reading an official document (.docx) needs the XML reader: "fields", and
// "record" and "document" given --fields-from, run in trelvanic-cli-fields.
void ForwardFieldsCommand(std::span<const std::string> args);
void RunFieldsCommand(std::span<const std::string> args);
void RecordOrForward(std::span<const std::string> args);
void DocumentOrForward(std::span<const std::string> args);
