#include "batch_names.h"

#include "document_file.h"

#include <unordered_set>

namespace {

std::string Folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

} // namespace

std::vector<std::string> BatchFileStems(const std::vector<TNamedRow>& rows) {
    std::vector<std::string> stems;
    stems.reserve(rows.size());
    std::unordered_set<std::string> taken;
    for (const TNamedRow& row : rows) {
        const std::string base = row.BarcodeNumber.empty()
                                     ? "row-" + std::to_string(row.Row)
                                     : DocumentFileStem(row.BarcodeNumber);
        std::string stem = base;
        for (int copy = 2; !taken.insert(Folded(stem)).second; ++copy)
            stem = base + " (" + std::to_string(copy) + ")";
        stems.push_back(stem);
    }
    return stems;
}
