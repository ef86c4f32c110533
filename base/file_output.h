// Files that appear whole or not at all: written to a temporary file beside
// the target and renamed into place once complete, so that a failure (a full
// disk, a killed process) never leaves a partial file under the real name.
// New files get the permissions the user's umask gives any new file.
#pragma once

#include "exception.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// A file that could not be written, and why (the system's words).
class TCannotWrite : public Exception {
public:
    TCannotWrite(const std::string& message, std::filesystem::path path, std::string reason)
        : Exception(message), Path(std::move(path)), Reason(std::move(reason)) {}
    std::filesystem::path Path;
    std::string Reason;
};

// Writes or replaces the file at path, keeping the permissions of a file it
// replaces. Devices and pipes named as the target (/dev/null, a FIFO) cannot
// be replaced and are written in place. Throws Exception
// `Cannot write <what> "path": reason.`, `what` naming the kind of file
// ("the document") or empty.
//
// A file is on the disk, and its name in its folder, before the call
// returns: a power cut after success is reported loses nothing. Many files
// at once are written with `sync` off and then flushed together by
// FlushFolder, at a fraction of the cost (Windows flushes each file anyway).
void WriteFileWhole(const std::filesystem::path& path, std::string_view bytes,
                    std::string_view what = {}, bool sync = true);

// The same for a file given in pieces, written one after the other: a large
// file made of parts held in different places needs no copy joining them.
void WriteFileWhole(const std::filesystem::path& path, std::span<const std::string_view> pieces,
                    std::string_view what = {}, bool sync = true);

// Writes the file whole unless the name is taken: then writes nothing and
// returns false. Throws Exception as WriteFileWhole.
bool WriteFileIfAbsent(const std::filesystem::path& path, std::string_view bytes,
                       std::string_view what = {}, bool sync = true);

// Puts everything written into the folder's file system on the disk, the
// folder's own entries included. Throws Exception when it cannot.
void FlushFolder(const std::filesystem::path& folder);

// Writes a new file in the folder (made if missing) under stem + extension,
// or stem + " (2)" + extension and so on when the name is taken, never
// replacing a file. Returns the path. Throws Exception as WriteFileWhole.
std::filesystem::path WriteNewFile(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension, std::string_view bytes,
                                   std::string_view what = {});
// The same for a file given in pieces.
std::filesystem::path WriteNewFile(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension,
                                   std::span<const std::string_view> pieces,
                                   std::string_view what = {});

// Several files that appear together or not at all: each is written to a
// temporary file beside its target as it is added, and all take their names
// in PutInPlace, once every one is complete. Temporaries not put in place are
// removed with the set, leaving the folder as it was.
class TStagedFiles {
public:
    // replace: whether files of the same names are replaced (keeping their
    // permissions, as WriteFileWhole does); sync as in WriteFileWhole.
    explicit TStagedFiles(bool replace, bool sync = true);
    ~TStagedFiles();
    TStagedFiles(const TStagedFiles&) = delete;
    TStagedFiles& operator=(const TStagedFiles&) = delete;

    // Throws Exception as WriteFileWhole.
    void Add(const std::filesystem::path& path, std::string_view bytes, std::string_view what = {});

    // Renames every file to its name. Not replacing, a name found taken
    // takes back the files already renamed (new files of this set), and the
    // file's index (in the order added) is returned. Replacing, a rename that
    // fails puts the replaced files back and throws Exception as
    // WriteFileWhole.
    std::optional<size_t> PutInPlace();

private:
    struct TFiles;
    bool FReplace;
    bool FSync;
    std::unique_ptr<TFiles> FFiles;
};
