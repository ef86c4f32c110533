// The programs that do parts of Trelvanic's work in processes of their own
// (the page reader, whose decoder may fault on a damaged page) lie beside the
// program that runs them (a build tree's folder, an install into one folder)
// or in the installed libexec folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The path of the companion program `name` (without the system's suffix for
// programs), or nothing when it is in neither place.
std::optional<std::filesystem::path> FindCompanionProgram(std::string_view name);
