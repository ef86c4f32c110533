// A zip archive built in memory (deflated entries, UTF-8 names), enough for
// an Office Open XML package. Over zlib alone: a general zip library brings
// encryption and its crypto library into every process that writes a .docx,
// and costs the command-line tool more start-up time than its whole work.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

class TZipWriter {
public:
    // Entries are stamped with this local time.
    explicit TZipWriter(std::time_t time);

    // Throws Exception when the entry cannot be compressed.
    void Add(std::string_view name, std::string_view content);

    // The archive: the entries, then the central directory.
    std::string Finish();

private:
    std::string Archive;
    std::string Directory;
    uint16_t Entries = 0;
    uint16_t DosTime = 0;
    uint16_t DosDate = 0;
};
