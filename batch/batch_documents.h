// The official documents a batch's rows name in the documents' column, each
// read once however many rows name it, and only from inside the table's
// folder: a table from outside must not make the batch read any file the
// user can read (an absolute path, "..", a symbolic link leading out).
#pragma once

#include "file_identity.h"
#include "layout_reading.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string_view>

class TBatchDocuments {
public:
    // folder: the table's folder, where the column's paths start.
    explicit TBatchDocuments(std::filesystem::path folder);

    // The document the cell names; throws Exception naming the cell's path
    // when it is not inside the folder.
    std::filesystem::path Path(std::string_view cell) const;

    // What the document at `path` (from Path) states, read at its first row;
    // the other rows naming it get the same reading, or the same error
    // (TFileError naming the file). Safe from several threads: a row asking
    // while the document is being read waits for that reading.
    std::shared_ptr<const TLayoutReading> Reading(const std::filesystem::path& path);

private:
    using TReading = std::shared_future<std::shared_ptr<const TLayoutReading>>;
    struct TEntry {
        TReading Reading;
        size_t Bytes = 0; // once read
    };

    std::filesystem::path FFolder;
    std::filesystem::path FResolvedFolder; // links followed, for the containment check
    std::mutex FLock;
    // By the document's identity, so that two paths (or links) of one file
    // read it once; the oldest forgotten past the memory budget.
    std::map<TFileIdentity, TEntry> FEntries;
    std::deque<TFileIdentity> FOldestFirst;
    size_t FBytes = 0;
    // A document being read holds its file and its unpacked main part (up to
    // 64 + 32 MiB): only so many at once, whatever the number of threads.
    std::counting_semaphore<> FReadsAtOnce{2};
};
