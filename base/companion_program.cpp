/*
 * Looks for a companion program first in the running program's folder, then in the libexec folder
 * relative to it, and returns the first regular file found.
 */
#include "companion_program.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace {

fs::path RunningProgram() {
#ifdef _WIN32
    return fs::path(_pgmptr);
#else
    std::error_code error;
    // If reading the link fails, the result is an empty path, so both candidates become relative
    // to the current directory.
    return fs::read_symlink("/proc/self/exe", error);
#endif
}

} // namespace

std::optional<fs::path> FindCompanionProgram(std::string_view name) {
    const fs::path folder = RunningProgram().parent_path();
    const std::string file = std::string(name) + TRELVANIC_EXE_SUFFIX;
    for (const fs::path& candidate : {folder / file, folder / TRELVANIC_LIBEXEC_FROM_BIN / file}) {
        std::error_code error;
        // Using the error_code overload makes a candidate that cannot be examined count as absent
        // instead of throwing.
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}
