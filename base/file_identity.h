// Which file a path names, through symbolic and hard links: how a command
// that writes tells an output that would replace one of its inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct TFileIdentity {
    uint64_t Device = 0; // the volume
    uint64_t File = 0;   // the file on it
    auto operator<=>(const TFileIdentity&) const = default;
};

// The identity of the file the path names, links followed; nothing when
// there is no such file or it cannot be looked at.
std::optional<TFileIdentity> FileIdentity(const std::filesystem::path& path);

// Whether both paths name one existing file: the same path, a symbolic link
// to it or another hard link of it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether writing to one path would write to the other: the same existing
// file as SameFile says, or, for a file not there yet, the same path once
// ".", ".." and links in its folders are resolved (two outputs of one call).
bool SameDestination(const std::filesystem::path& a, const std::filesystem::path& b);
