#include "batch_names.h"

#include "ascii_text.h"
#include "document_file.h"

#include <unordered_set>

std::vector<std::string> BatchFileStems(const std::vector<TNamedRow>& rows) {
    std::vector<std::string> stems;
    stems.reserve(rows.size());
    std::unordered_set<std::string> taken;
    for (const TNamedRow& row : rows) {
        const std::string base = row.BarcodeNumber.empty()
                                     ? "row-" + std::to_string(row.Row)
                                     : DocumentFileStem(row.BarcodeNumber);
        std::string stem = base;
        for (int copy = 2; !taken.insert(AsciiLower(stem)).second; ++copy)
            stem = base + " (" + std::to_string(copy) + ")";
        stems.push_back(stem);
    }
    return stems;
}
