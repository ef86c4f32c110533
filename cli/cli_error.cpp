/*
 * Turns engine results and thrown errors into the tool's messages and exit codes.
 * ThrowOnEngineError raises a typed exception for each engine result, ExitCodeOf maps an exception
 * back to its code by its dynamic type, and RunReportingErrors runs a command, printing and
 * mapping whatever escapes it.
 */
#include "cli_error.h"

#include "symbol_check.h"
#include "unicode_text.h"

#include <cstdio>
#include <new>

void ThrowOnEngineError(const TPDF417Param& param) {
    switch (param.ErrorCode) {
    case ecSuccess:
        return;
    // ecTextTooLong becomes TTextTooBig, which ExitCodeOf maps to exit code 3.
    case ecTextTooLong:
        throw TTextTooBig();
    case ecBadRawCodewords:
        throw CliError(ExitCode::BadCodewords,
                       "The raw codewords were refused: give 1 to " +
                           std::to_string(PDF417MaxDataCodewords) +
                           " codewords, the first equal to their number, each from 0 to " +
                           std::to_string(PDF417MaxCodewordValue) + ".");
    default:
        throw CliError(ExitCode::Failure, "The encoder failed with error code " +
                                              std::to_string(param.ErrorCode) + ".");
    }
}

ExitCode ExitCodeOf(const std::exception& error) {
    if (const auto* cliError = dynamic_cast<const CliError*>(&error)) return cliError->Code;
    if (dynamic_cast<const TTextTooBig*>(&error)) return ExitCode::TextTooBig;
    if (dynamic_cast<const TSymbolMisread*>(&error)) return ExitCode::Misread;
    // Any other Exception (a character code page 936 lacks) and anything the
    // library raises (out of memory) is a plain failure.
    return ExitCode::Failure;
}

void PrintError(std::string_view message) {
    std::fprintf(stderr, "trelvanic-cli: %s\n", ShownText(message, true).c_str());
}

void PrintWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        PrintError("warning: " + warning);
}

int RunReportingErrors(const std::function<void()>& work) {
    try {
        work();
        return static_cast<int>(ExitCode::Success);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "trelvanic-cli: Not enough memory to go on.\n");
        return static_cast<int>(ExitCode::Failure);
    } catch (const std::exception& error) {
        PrintError(error.what());
        return static_cast<int>(ExitCodeOf(error));
    }
}
