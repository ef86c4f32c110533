#include "record_stream.h"

#include "document_record.h"

#include <algorithm>

namespace {

constexpr std::string_view EndMark = "^|";
// A record holds at least fourteen carets, the header's and those between
// its values: an end mark before the fourteenth is inside a value (which the
// record copies as typed).
constexpr long CaretsOfARecord = 14;

} // namespace

void TRecordStream::Ignore(std::string_view bytes) { FIgnored += bytes; }

void TRecordStream::PutIgnored(std::vector<TStreamPiece>& pieces) {
    // The line ends a scanner adds around what it sends are no garbage.
    const size_t first = FIgnored.find_first_not_of("\r\n");
    if (first != std::string::npos) {
        const size_t last = FIgnored.find_last_not_of("\r\n");
        pieces.push_back({TStreamPiece::TKind::Ignored, FIgnored.substr(first, last - first + 1)});
    }
    FIgnored.clear();
}

std::vector<TStreamPiece> TRecordStream::Add(std::string_view bytes) {
    FHeld += bytes;
    std::vector<TStreamPiece> pieces;
    Take(pieces);
    return pieces;
}

void TRecordStream::Take(std::vector<TStreamPiece>& pieces) {
    for (;;) {
        const size_t start = FHeld.find(BarcodeVersion);
        if (start == std::string::npos) {
            // Keep what may be the beginning of a header split across reads.
            const size_t keep = std::min(FHeld.size(), BarcodeVersion.size() - 1);
            const std::string_view before = std::string_view(FHeld).substr(0, FHeld.size() - keep);
            // The rest of a record too long was reported with its beginning.
            if (!FTooLong) Ignore(before);
            FHeld.erase(0, before.size());
            return;
        }
        if (start > 0) {
            if (!FTooLong) Ignore(std::string_view(FHeld).substr(0, start));
            FHeld.erase(0, start);
        }
        PutIgnored(pieces);
        FTooLong = false;
        // The record's end: the first end mark after the fourteenth value's
        // caret, unless the next record begins before it.
        const size_t next = FHeld.find(BarcodeVersion, BarcodeVersion.size());
        size_t end = std::string::npos;
        long carets = 0;
        for (size_t at = BarcodeVersion.size(); at + 1 < FHeld.size() && at < next; ++at) {
            if (FHeld[at] != '^') continue;
            if (++carets >= CaretsOfARecord && FHeld[at + 1] == '|') {
                end = at + EndMark.size();
                break;
            }
        }
        if (end != std::string::npos && end <= TRecordStream::MaxRecordBytes) {
            pieces.push_back({TStreamPiece::TKind::Record, FHeld.substr(0, end)});
            FHeld.erase(0, end);
            continue;
        }
        if (end != std::string::npos || std::min(next, FHeld.size()) > TRecordStream::MaxRecordBytes) {
            // Longer than any symbol: dropped up to the next record's header,
            // or up to what may be the beginning of one still arriving.
            const size_t cut = std::min({end, next, FHeld.size() - (BarcodeVersion.size() - 1)});
            pieces.push_back({TStreamPiece::TKind::TooLong, FHeld.substr(0, cut)});
            FHeld.erase(0, cut);
            FTooLong = end == std::string::npos && next == std::string::npos;
            continue;
        }
        if (next != std::string::npos) {
            pieces.push_back({TStreamPiece::TKind::Incomplete, FHeld.substr(0, next)});
            FHeld.erase(0, next);
            continue;
        }
        return; // the rest of the record is still to come
    }
}

std::vector<TStreamPiece> TRecordStream::Finish() {
    std::vector<TStreamPiece> pieces;
    if (FHeld.starts_with(BarcodeVersion)) {
        PutIgnored(pieces);
        pieces.push_back({TStreamPiece::TKind::Incomplete, FHeld});
    } else {
        if (!FTooLong) Ignore(FHeld);
        PutIgnored(pieces);
    }
    FHeld.clear();
    FTooLong = false;
    return pieces;
}
