// The clerk's document read from its file, within a limit, before anything
// of it is believed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Throws TFileError ("The document ...", for the caller to name the file)
// when the file cannot be read, is a folder or is larger than `limit` bytes.
std::string ReadStampInput(const std::filesystem::path& path, size_t limit);

// The path as UTF-8 in quotes, as errors name a file.
std::string StampInputName(const std::filesystem::path& path);
