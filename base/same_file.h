// Whether two paths name one file, through symbolic and hard links: how a
// command that writes tells an output that would replace one of its inputs.
#pragma once

#include <filesystem>

// True when both name one existing file (by its device and number): the same
// path, a symbolic link to it or another hard link of it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
