// What the table tests share: a table written out as one readable text, so
// that a failing case shows the whole table; the message an error carries;
// a scratch folder.
#pragma once

#include "exception.h"
#include "table_file.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace table_test {

// "header | cells" on the first line, then "number: cells" per row; cells
// joined by "|", a line break in a cell shown as "\n", a row's problem after
// " ! ".
inline std::string Describe(const TTable& table) {
    const auto join = [](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) line += '|';
            for (const char c : cells[i])
                line += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return line;
    };
    std::string text = "header: " + join(table.Header) + "\n";
    for (const TTableRow& row : table.Rows)
        text += std::to_string(row.Number) + ": " + join(row.Cells) +
                (row.Problem.empty() ? "" : " ! " + row.Problem) + "\n";
    return text;
}

template <typename F> std::string MessageOf(F read) {
    try {
        read();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

class TScratchFolder {
public:
    TScratchFolder() {
        char pattern[] = "/tmp/trelvanic-table-XXXXXX";
        Path = ::mkdtemp(pattern);
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = Path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path Path;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace table_test
