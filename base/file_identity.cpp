/*
 * Identifies a file by volume and file index on Windows, and by device and inode elsewhere, with
 * links followed. SameFile compares two identities. SameDestination falls back to comparing
 * resolved paths when the identities do not match.
 */
#include "file_identity.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <system_error>

std::optional<TFileIdentity> FileIdentity(const std::filesystem::path& path) {
#ifdef _WIN32
    // Opened for no access at all: a folder or a file another program holds
    // open is looked at too.
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    // The handle is closed before the result is checked, so no exit path keeps it open.
    CloseHandle(file);
    if (!known) return std::nullopt;
    return TFileIdentity{information.dwVolumeSerialNumber,
                         (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
#else
    struct stat status {};
    // stat, unlike lstat, follows a symbolic link to its target.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return TFileIdentity{static_cast<uint64_t>(status.st_dev),
                         static_cast<uint64_t>(status.st_ino)};
#endif
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::optional<TFileIdentity> first = FileIdentity(a);
    // The first identity must hold a value, because for two missing files nullopt == nullopt would
    // be true.
    return first && first == FileIdentity(b);
}

bool SameDestination(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (SameFile(a, b)) return true;
    std::error_code errorA, errorB;
    // weakly_canonical resolves the existing leading part and appends the rest, so "out/../a.txt"
    // and "a.txt" compare equal before either file exists. Any error makes the answer false.
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && left == right;
}
