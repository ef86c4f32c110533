#include "same_file.h"

#include <system_error>

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // equivalent() compares st_dev and st_ino (the file index on Windows).
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    return !error && same;
}
