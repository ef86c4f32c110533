// The tool's errors and their exit codes, and its warnings. Every failure ends as one of these
// exit codes, and the mapping lives in cli_error.cpp alone.
#pragma once

#include "exception.h"
#include "pdf417.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ExitCode : int {
    Success = 0,
    Failure = 1,      // input or output failed, or a value cannot be converted
    Usage = 2,        // the command line is wrong
    TextTooBig = 3,   // the engine's ecTextTooLong
    BadCodewords = 4, // raw codewords refused, by us or by the engine's ecBadRawCodewords
    RowsFailed = 5,   // batch: some rows were not written (named in the report)
    NoSymbol = 6,     // scan: some file held no symbol
    Misread = 7,      // a picture did not read back as its bytes: nothing was written
    AlreadyRegistered = 8, // some documents were in the register already; the rest were registered
};

class CliError : public Exception {
public:
    CliError(ExitCode code, const std::string& message) : Exception(message), Code(code) {}
    ExitCode Code;
};

// Raises the error that an engine result other than ecSuccess means.
void ThrowOnEngineError(const TPDF417Param& param);

// The exit code for an error that ended a command.
ExitCode ExitCodeOf(const std::exception& error);

// Prints "trelvanic-cli: message" on standard error, bytes a terminal would
// act on (an escape character in a file name) or cannot show as \xNN.
void PrintError(std::string_view message);
// Prints each as "trelvanic-cli: warning: text" on standard error.
void PrintWarnings(const std::vector<std::string>& warnings);

// Runs a program's work, printing an error that ends it as
// "trelvanic-cli: message"; returns the exit code.
int RunReportingErrors(const std::function<void()>& work);
