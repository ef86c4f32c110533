// Whether two paths name one file: an output must never be an input.
#pragma once

#include <filesystem>

// True when both name the same existing file (one device and inode, through
// symbolic and hard links alike) or, for a file not there yet, the same
// path once "." , ".." and links in its folders are resolved. Never throws.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
