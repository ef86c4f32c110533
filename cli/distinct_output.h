// No input is ever an output: a command that writes a file refuses one that
// is a file it reads (the same file, through a link or by another path), as
// writing it would replace what the clerk had with what was made from it.
#pragma once

#include "command_line.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// A file the command reads or writes, and the option that names it ("" for
// the positional argument). A file not given is skipped.
struct TNamedFile {
    std::string_view Option;
    std::optional<std::string> Path;
};

// A usage error when one of `outputs` is one of `inputs` or another of
// `outputs`. Standard input and output ("-") are no files.
void RefuseOutputOverInput(const TCommandLine& line, std::initializer_list<TNamedFile> inputs,
                           std::initializer_list<TNamedFile> outputs);
