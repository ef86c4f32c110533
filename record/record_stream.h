// Records out of the bytes a handheld scanner sends over its serial port:
// each from "GB0626-2005" to the "^|" that ends it, whatever the scanner
// adds after it (CR, LF, nothing) and however the bytes are split across
// reads. Bytes outside a record, a record longer than any symbol holds and
// a record cut short by the next are told apart from records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TStreamPiece {
    enum class TKind {
        Record,     // a whole record
        // Bytes between records that are not one (without the line ends
        // around them), told when the next record begins or the stream ends.
        Ignored,
        TooLong,    // a record longer than a symbol holds: its beginning (the rest is dropped too)
        Incomplete, // a record cut short by the next record or the end of the stream
    };
    TKind Kind = TKind::Record;
    std::string Bytes;
};

class TRecordStream {
public:
    // The most bytes a PDF417 symbol holds (byte compaction).
    static constexpr size_t MaxRecordBytes = 1850;

    // The pieces the bytes complete, in order.
    std::vector<TStreamPiece> Add(std::string_view bytes);
    // At the end of the stream: a record begun and not ended, or bytes held.
    std::vector<TStreamPiece> Finish();

private:
    void Take(std::vector<TStreamPiece>& pieces);
    void Ignore(std::string_view bytes);
    void PutIgnored(std::vector<TStreamPiece>& pieces);

    std::string FHeld;
    std::string FIgnored; // since the last record
    bool FTooLong = false; // dropping a record too long until the next one begins
};
