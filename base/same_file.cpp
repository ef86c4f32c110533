#include "same_file.h"

#include <system_error>

namespace fs = std::filesystem;

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Compares the files' identities (st_dev and st_ino), following links.
    if (fs::equivalent(a, b, error) && !error) return true;
    std::error_code errorA, errorB;
    const fs::path left = fs::weakly_canonical(a, errorA);
    const fs::path right = fs::weakly_canonical(b, errorB);
    return !errorA && !errorB && left == right;
}
