#include "batch_documents.h"

#include "docx_file.h"
#include "file_error.h"
#include "layout_reader.h"
#include "untrusted_file.h"

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// What the readings kept for later rows may hold: a reading is a few
// kilobytes, but a hostile document can make its values long.
constexpr size_t ReadingBudgetBytes = size_t{64} << 20;
// A document that could not be read is kept as its error, about this much.
constexpr size_t ErrorBytes = 1024;

size_t BytesOf(const TLayoutReading& reading) {
    size_t bytes = sizeof reading;
    for (const auto& proposal : reading.Proposals) {
        if (!proposal) continue;
        bytes += proposal->Value.size() + proposal->Text.size() + proposal->Reason.size();
        for (const TFieldSource& source : proposal->Sources)
            bytes += sizeof source + source.Text.size();
    }
    for (const std::string& why : reading.WhyNotRead)
        bytes += why.size();
    return bytes;
}

[[noreturn]] void NotInside(const fs::path& named, std::string_view why) {
    throw TFileError("document", "is not in the table's folder: " + std::string(why))
        .Named(QuotedPath(named));
}

std::shared_ptr<const TLayoutReading> Read(const fs::path& path) {
    return std::make_shared<const TLayoutReading>(ReadOfficialLayout(ReadDocxFile(path)));
}

} // namespace

TBatchDocuments::TBatchDocuments(fs::path folder) : FFolder(std::move(folder)) {
    std::error_code error;
    FResolvedFolder = fs::weakly_canonical(FFolder.empty() ? fs::path(".") : FFolder, error);
}

fs::path TBatchDocuments::Path(std::string_view cell) const {
    const fs::path named(std::u8string(cell.begin(), cell.end()));
    if (named.has_root_name() || named.has_root_directory())
        NotInside(named, "give its path from the table's folder.");
    for (const fs::path& part : named)
        if (part == "..") NotInside(named, "\"..\" leads out of it.");
    const fs::path path = FFolder / named;
    // A symbolic link on the way may lead anywhere; a missing file is for
    // the reading to name.
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (!error && !FResolvedFolder.empty()) {
        const fs::path inside = resolved.lexically_relative(FResolvedFolder);
        if (inside.empty() || *inside.begin() == "..")
            NotInside(named, "a symbolic link leads out of it.");
    }
    return path;
}

std::shared_ptr<const TLayoutReading> TBatchDocuments::Reading(const fs::path& path) {
    const std::optional<TFileIdentity> identity = FileIdentity(path);
    // No file to know it by: the reading says why (and reads nothing).
    if (!identity) return Read(path);
    std::promise<std::shared_ptr<const TLayoutReading>> mine;
    TReading reading;
    bool first = false;
    {
        const std::lock_guard lock(FLock);
        const auto [entry, added] = FEntries.try_emplace(*identity);
        if (added) {
            entry->second.Reading = mine.get_future().share();
            first = true;
        }
        reading = entry->second.Reading;
    }
    if (!first) return reading.get();

    size_t bytes = ErrorBytes;
    FReadsAtOnce.acquire();
    try {
        std::shared_ptr<const TLayoutReading> read = Read(path);
        bytes = BytesOf(*read);
        FReadsAtOnce.release();
        mine.set_value(std::move(read));
    } catch (...) {
        FReadsAtOnce.release();
        mine.set_exception(std::current_exception());
    }
    {
        // Only readings done are forgotten: a row waiting for one being read
        // would otherwise start a second reading.
        const std::lock_guard lock(FLock);
        FEntries.at(*identity).Bytes = bytes;
        FBytes += bytes;
        FOldestFirst.push_back(*identity);
        while (FBytes > ReadingBudgetBytes && !FOldestFirst.empty()) {
            const auto oldest = FEntries.find(FOldestFirst.front());
            FOldestFirst.pop_front();
            FBytes -= oldest->second.Bytes;
            FEntries.erase(oldest);
        }
    }
    return reading.get();
}
