/*
 * Refuses a command line whose output file is one of its inputs or repeats an earlier output,
 * naming the option that gave each. Only entries with a path other than empty or "-" take part,
 * and SameDestination decides whether two paths name one file.
 */
#include "distinct_output.h"

#include "file_identity.h"

namespace {

bool IsFile(const TNamedFile& file) {
    return file.Path && !file.Path->empty() && *file.Path != "-";
}

std::string Described(const TNamedFile& file) {
    return file.Option.empty() ? "\"" + *file.Path + "\""
                               : "\"--" + std::string(file.Option) + " " + *file.Path + "\"";
}

} // namespace

void RefuseOutputOverInput(const TCommandLine& line, std::initializer_list<TNamedFile> inputs,
                           std::initializer_list<TNamedFile> outputs) {
    for (auto output = outputs.begin(); output != outputs.end(); ++output) {
        if (!IsFile(*output)) continue;
        for (const TNamedFile& input : inputs) {
            if (IsFile(input) && SameDestination(*input.Path, *output->Path))
                line.Fail("The output " + Described(*output) + " is the input " +
                          Described(input) + ": writing it would replace the file read. " +
                          "Give another file.");
        }
        // Each output is compared only with those before it, so each pair is checked once and the
        // earlier one is named first.
        for (auto other = outputs.begin(); other != output; ++other) {
            if (IsFile(*other) && SameDestination(*other->Path, *output->Path))
                line.Fail("The outputs " + Described(*other) + " and " + Described(*output) +
                          " are the same file: give each its own.");
        }
    }
}
