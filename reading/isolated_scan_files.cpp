#include "isolated_scan_files.h"

#include "reader_stop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

void ReadScanFilesIsolated(std::span<const std::filesystem::path> files, const TScanLimits& limits,
                           const TIsolatedFileHandler& onFile, const std::filesystem::path& program,
                           int32_t readers) {
    // A thread a file, up to the readers.
    const size_t threads = std::min(files.size(), static_cast<size_t>(std::max(1, readers)));
    struct TSlot {
        TIsolatedFile Read;
        bool Done = false;
    };
    std::mutex mutex;
    std::condition_variable fileDone;
    std::vector<TSlot> slots(files.size()); // under mutex
    size_t next = 0;                        // the next file to start, under mutex
    bool abandoned = false;                 // under mutex
    // One stop a reading thread: each ends the readers of the file it reads.
    std::deque<TReaderStop> stops;

    const auto readFiles = [&](TReaderStop& stop) {
        TIsolatedReading how;
        how.Program = program;
        how.Stop = &stop;
        // The readers left over when there are fewer files than readers.
        how.Readers = std::max<int32_t>(1, readers / static_cast<int32_t>(threads));
        for (;;) {
            size_t file = 0;
            {
                const std::lock_guard lock(mutex);
                if (abandoned || next == files.size()) return;
                file = next++;
            }
            TIsolatedFile read;
            try {
                ReadScanFileIsolated(
                    files[file], limits,
                    [&read](TIsolatedPage page) { read.Pages.push_back(std::move(page)); }, how);
            } catch (...) {
                read.Failure = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex);
                slots[file] = {std::move(read), true};
            }
            fileDone.notify_all();
        }
    };
    // Declared last: joined before what they use is gone, on every way out.
    std::vector<std::jthread> reading;
    for (size_t i = 0; i < threads; ++i)
        reading.emplace_back(readFiles, std::ref(stops.emplace_back()));

    try {
        for (size_t file = 0; file < files.size(); ++file) {
            TIsolatedFile read;
            {
                std::unique_lock lock(mutex);
                fileDone.wait(lock, [&] { return slots[file].Done; });
                read = std::move(slots[file].Read);
            }
            onFile(file, std::move(read));
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            abandoned = true;
        }
        for (TReaderStop& stop : stops)
            stop.Stop();
        throw;
    }
}
