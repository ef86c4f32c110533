// What the commands that register say about it: one line an outcome, and
// the options by which a command that makes or reads documents registers
// them (--register, --store, --registered-by, --again).
#pragma once

#include "command_line.h"
#include "office_register.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

// "registered received 2026-0001 (entry 7): stack.pdf page 3", "already
// registered as received 2026-0001 (entry 7): ...", "barcode number already
// issued in sent 2026-0003 (entry 3), with another record: ...".
std::string OutcomeLine(const TRegisterOutcome& outcome, const std::string& what);

// Whether an outcome left a document unregistered because of an entry.
bool Unregistered(const TRegisterOutcome& outcome);

// The register and how to register, as the command line says.
struct TCliRegister {
    TOfficeRegister Register;
    TRegisterOptions Options;
};

// The register named by --store (default: the user's file), with
// --registered-by (default: the user) and --again. Throws TStoreError.
std::unique_ptr<TCliRegister> OpenCliRegister(const TCommandLine& line);

// The register when the command was given --register, else nothing (a usage
// error for the other options without it). Opened before the command's work,
// so that a register that cannot be used stops it before anything is made.
std::unique_ptr<TCliRegister> OpenCliRegisterIfAsked(const TCommandLine& line);

// Registers the entries, a line each (OutcomeLine with `whats`) on `stream`
// once committed. Returns whether any was left unregistered.
bool RegisterEntries(TCliRegister& store, std::span<const TNewEntry> entries,
                     std::span<const std::string> whats, std::FILE* stream);

// Registers a document the command has written as sent (when `store` is
// given); a line on standard error names its entry. Throws CliError (exit
// 8) when the register has it, or its barcode number, already.
void RegisterWrittenDocument(TCliRegister* store, const std::string& record, TSourceKind kind,
                             const std::string& path);

// Help text of the options --store, --registered-by and --again.
extern const std::string_view RegisterOptionsHelp;
// The same for the commands that register only when given --register.
extern const std::string_view RegisterSwitchHelp;
