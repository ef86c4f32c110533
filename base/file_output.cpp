#include "file_output.h"

#include "exception.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <algorithm>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Names tried before giving up on a free one.
constexpr int MaxNameAttempts = 1000;

[[noreturn]] void CannotWrite(std::string_view what, const fs::path& path,
                              const std::string& reason) {
    std::string message = "Cannot write ";
    if (!what.empty()) message.append(what).append(" ");
    message += "\"" + path.string() + "\": " + reason;
    if (message.back() != '.') message += '.';
    throw TCannotWrite(message, path, reason);
}

// A name nobody else picks by chance; creation with O_EXCL makes it safe.
fs::path TemporaryName(const fs::path& folder, int attempt) {
    // The batch writes from several threads at once.
    static std::atomic<unsigned> counter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto mix = static_cast<unsigned long long>(now) * 2654435761u + ++counter + attempt;
    return folder / (".trelvanic-" + std::to_string(mix % 100000000) + ".part");
}

fs::path Utf8Path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

#ifdef _WIN32

// A complete temporary file beside the target; removed again unless kept.
class TTemporaryFile {
public:
    // Windows flushes every file: it has no call that flushes a folder's files later.
    TTemporaryFile(const fs::path& target, std::span<const std::string_view> pieces,
                   std::string_view what, bool = true) {
        for (int attempt = 0; attempt < MaxNameAttempts && FPath.empty(); ++attempt) {
            const fs::path name = TemporaryName(FolderOf(target), attempt);
            if (!fs::exists(name)) FPath = name;
        }
        // Flushed to the disk before it takes the real name: a power cut after
        // success is reported loses nothing.
        const HANDLE file = CreateFileW(FPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) CannotWrite(what, target, LastError());
        bool written = true;
        for (const std::string_view bytes : pieces) {
            for (std::string_view rest = bytes; written && !rest.empty();) {
                const DWORD chunk = static_cast<DWORD>(std::min<size_t>(rest.size(), 1u << 30));
                DWORD done = 0;
                written = WriteFile(file, rest.data(), chunk, &done, nullptr) != 0 && done > 0;
                rest.remove_prefix(done);
            }
        }
        if (written) written = FlushFileBuffers(file) != 0;
        const std::string reason = written ? std::string() : LastError();
        CloseHandle(file);
        if (!written) {
            std::error_code ignored;
            fs::remove(FPath, ignored);
            CannotWrite(what, target, reason);
        }
    }
    ~TTemporaryFile() {
        std::error_code ignored;
        if (!FKept) fs::remove(FPath, ignored);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    // Renames it to target; false when target exists and replace is off.
    bool MoveTo(const fs::path& target, bool replace, std::string_view what) {
        // Write-through: the rename is on the disk when the call returns.
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExW(FPath.c_str(), target.c_str(), flags)) {
            FKept = true;
            return true;
        }
        const DWORD error = GetLastError();
        if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return false;
        CannotWrite(what, target, std::system_category().message(static_cast<int>(error)));
    }

private:
    static std::string LastError() {
        return std::system_category().message(static_cast<int>(GetLastError()));
    }

    fs::path FPath;
    bool FKept = false;
};

#else

std::string Reason(int error) {
    return std::generic_category().message(error);
}

void WriteAll(int fd, std::string_view bytes, std::string_view what, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) CannotWrite(what, path, Reason(written < 0 ? errno : ENOSPC));
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

class TTemporaryFile {
public:
    // keepMode: the permissions of the file this one replaces; a new file
    // takes 0666 less the umask.
    TTemporaryFile(const fs::path& target, std::span<const std::string_view> pieces,
                   std::string_view what, std::optional<mode_t> keepMode = std::nullopt,
                   bool sync = true)
        : FSync(sync) {
        int fd = -1;
        for (int attempt = 0; attempt < MaxNameAttempts && fd < 0; ++attempt) {
            FPath = TemporaryName(FolderOf(target), attempt);
            fd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) CannotWrite(what, target, Reason(errno));
        }
        if (fd < 0) CannotWrite(what, target, "no free temporary name");
        // The destructor does not run for a constructor that throws.
        try {
            if (keepMode && ::fchmod(fd, *keepMode) != 0) CannotWrite(what, target, Reason(errno));
            for (const std::string_view bytes : pieces)
                WriteAll(fd, bytes, what, target);
            // On the disk before it takes the real name, and the name on the
            // disk (SyncFolder) before success is reported: a power cut right
            // after "done" loses nothing.
            if (FSync && ::fsync(fd) != 0) CannotWrite(what, target, Reason(errno));
        } catch (...) {
            ::close(fd);
            ::unlink(FPath.c_str());
            throw;
        }
        // A failing close can be the first report of a failed write (NFS).
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(FPath.c_str());
            CannotWrite(what, target, Reason(error));
        }
    }
    ~TTemporaryFile() {
        if (!FKept) ::unlink(FPath.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    // Renames it to target; false when target exists and replace is off.
    bool MoveTo(const fs::path& target, bool replace, std::string_view what) {
        int result;
        if (replace) {
            result = std::rename(FPath.c_str(), target.c_str());
        } else {
            result =
                ::renameat2(AT_FDCWD, FPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
            // A file system without an atomic no-replace rename: a hard link
            // fails just as well when the name is taken.
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                result = ::link(FPath.c_str(), target.c_str());
                if (result == 0) ::unlink(FPath.c_str());
            }
        }
        if (result == 0) {
            FKept = true;
            if (FSync) SyncFolder(target, what);
            return true;
        }
        if (!replace && errno == EEXIST) return false;
        CannotWrite(what, target, Reason(errno));
    }

private:
    static void SyncFolder(const fs::path& target, std::string_view what) {
        const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) CannotWrite(what, target, Reason(errno));
        // Some file systems cannot sync a folder at all; theirs is no failure of ours.
        const int error = ::fsync(folder) == 0 ? 0 : errno;
        ::close(folder);
        if (error != 0 && error != EINVAL && error != EROFS)
            CannotWrite(what, target, Reason(error));
    }

    bool FSync;
    fs::path FPath;
    bool FKept = false;
};

#endif

} // namespace

void WriteFileWhole(const fs::path& path, std::string_view bytes, std::string_view what,
                    bool sync) {
    WriteFileWhole(path, std::span(&bytes, 1), what, sync);
}

void WriteFileWhole(const fs::path& path, std::span<const std::string_view> pieces,
                    std::string_view what, [[maybe_unused]] bool sync) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) CannotWrite(what, path, "it is a folder");
#ifdef _WIN32
    TTemporaryFile temporary(path, pieces, what);
#else
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) CannotWrite(what, path, Reason(errno));
        try {
            for (const std::string_view bytes : pieces)
                WriteAll(fd, bytes, what, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) CannotWrite(what, path, Reason(errno));
        return;
    }
    struct stat existing {};
    std::optional<mode_t> keepMode;
    if (::stat(path.c_str(), &existing) == 0) keepMode = existing.st_mode & 07777;
    TTemporaryFile temporary(path, pieces, what, keepMode, sync);
#endif
    temporary.MoveTo(path, true, what);
}

bool WriteFileIfAbsent(const fs::path& path, std::string_view bytes, std::string_view what,
                       bool sync) {
#ifdef _WIN32
    TTemporaryFile temporary(path, std::span(&bytes, 1), what, sync);
#else
    TTemporaryFile temporary(path, std::span(&bytes, 1), what, std::nullopt, sync);
#endif
    return temporary.MoveTo(path, false, what);
}

void FlushFolder(const fs::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) CannotWrite("the folder", folder, Reason(errno));
    // Everything written on the folder's file system reaches the disk, the
    // folder's names included.
    const int error = ::syncfs(fd) == 0 && (::fsync(fd) == 0 || errno == EINVAL) ? 0 : errno;
    ::close(fd);
    if (error != 0) CannotWrite("the folder", folder, Reason(error));
#else
    (void)folder;
#endif
}

fs::path WriteNewFile(const fs::path& folder, std::string_view stem, std::string_view extension,
                      std::string_view bytes, std::string_view what) {
    return WriteNewFile(folder, stem, extension, std::span(&bytes, 1), what);
}

fs::path WriteNewFile(const fs::path& folder, std::string_view stem, std::string_view extension,
                      std::span<const std::string_view> pieces, std::string_view what) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        CannotWrite(what, folder, error ? error.message() : "the folder cannot be created");
    const fs::path firstName = folder / Utf8Path(std::string(stem) + std::string(extension));
    TTemporaryFile temporary(firstName, pieces, what);
    for (int attempt = 1; attempt < MaxNameAttempts; ++attempt) {
        std::string name(stem);
        if (attempt > 1) name += " (" + std::to_string(attempt) + ")";
        name += extension;
        const fs::path target = folder / Utf8Path(name);
        if (temporary.MoveTo(target, false, what)) return target;
    }
    CannotWrite(what, firstName, "too many files with this name");
}

struct TStagedFiles::TFiles {
    struct TFile {
        fs::path Target;
        std::unique_ptr<TTemporaryFile> Temporary;
        std::string What;
    };
    std::vector<TFile> Files;
};

TStagedFiles::TStagedFiles(bool replace, bool sync)
    : FReplace(replace), FSync(sync), FFiles(std::make_unique<TFiles>()) {}

TStagedFiles::~TStagedFiles() = default;

void TStagedFiles::Add(const fs::path& path, std::string_view bytes, std::string_view what) {
    std::error_code error;
    if (fs::is_directory(fs::status(path, error))) CannotWrite(what, path, "it is a folder");
#ifdef _WIN32
    auto temporary = std::make_unique<TTemporaryFile>(path, std::span(&bytes, 1), what, FSync);
#else
    struct stat existing {};
    std::optional<mode_t> keepMode;
    if (FReplace && ::stat(path.c_str(), &existing) == 0) keepMode = existing.st_mode & 07777;
    auto temporary = std::make_unique<TTemporaryFile>(path, std::span(&bytes, 1), what, keepMode, FSync);
#endif
    FFiles->Files.push_back({path, std::move(temporary), std::string(what)});
}

std::optional<size_t> TStagedFiles::PutInPlace() {
    std::vector<TFiles::TFile>& files = FFiles->Files;
    // The files being replaced, kept under a second name (a hard link costs
    // no space) until every new one is in place; empty where there was none
    // or the file system has no hard links.
    std::vector<fs::path> kept(files.size());
    std::vector<bool> existed(files.size());
    const auto removeKept = [&kept] {
        for (const fs::path& path : kept) {
            std::error_code ignored;
            if (!path.empty()) fs::remove(path, ignored);
        }
    };
    if (FReplace) {
        for (size_t i = 0; i < files.size(); ++i) {
            std::error_code error;
            existed[i] = fs::exists(fs::symlink_status(files[i].Target, error));
            if (!fs::is_regular_file(fs::symlink_status(files[i].Target, error))) continue;
            for (int attempt = 0; attempt < MaxNameAttempts && kept[i].empty(); ++attempt) {
                const fs::path name = TemporaryName(FolderOf(files[i].Target), attempt);
                fs::create_hard_link(files[i].Target, name, error);
                if (!error)
                    kept[i] = name;
                else if (error != std::errc::file_exists)
                    break;
            }
        }
    }
    size_t moved = 0;
    // Takes back the files renamed so far: new ones removed, replaced ones
    // put back (one replaced without a second name stays the new file).
    const auto takeBack = [&] {
        for (size_t i = 0; i < moved; ++i) {
            std::error_code ignored;
            if (!kept[i].empty()) {
                // Should even this fail, the old file stays under its second name.
                fs::rename(kept[i], files[i].Target, ignored);
                kept[i].clear();
            } else if (!existed[i]) {
                fs::remove(files[i].Target, ignored);
            }
        }
        removeKept();
    };
    try {
        for (; moved < files.size(); ++moved) {
            if (!files[moved].Temporary->MoveTo(files[moved].Target, FReplace, files[moved].What)) {
                takeBack();
                return moved;
            }
        }
    } catch (...) {
        takeBack();
        throw;
    }
    removeKept();
    return std::nullopt;
}
