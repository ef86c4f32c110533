#include "batch_names.h"

#include "ascii_text.h"
#include "document_file.h"

#include <unordered_map>
#include <unordered_set>

std::vector<std::string> BatchFileStems(const std::vector<TNamedRow>& rows) {
    std::vector<std::string> stems;
    stems.reserve(rows.size());
    std::unordered_set<std::string> taken;
    // For each stem, compared regardless of case, the first copy number not
    // yet found taken: a table repeating one number costs a try a row, not
    // a try for every earlier repeat. Names only ever become taken, so the
    // copies skipped stay taken.
    std::unordered_map<std::string, int> nextCopy;
    for (const TNamedRow& row : rows) {
        const std::string base = row.BarcodeNumber.empty() ? "row-" + std::to_string(row.Row)
                                                           : DocumentFileStem(row.BarcodeNumber);
        std::string stem = base;
        if (!taken.insert(AsciiLower(stem)).second) {
            int& copy = nextCopy.try_emplace(AsciiLower(base), 2).first->second;
            do {
                stem = base + " (" + std::to_string(copy++) + ")";
            } while (!taken.insert(AsciiLower(stem)).second);
        }
        stems.push_back(stem);
    }
    return stems;
}
