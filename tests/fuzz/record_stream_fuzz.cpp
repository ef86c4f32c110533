// Records out of any bytes a scanner's port could send, however they are
// split: never a crash, every record a whole one within a symbol's size, and
// the same records whatever the splits.
//
// Input layout: the first byte is the size of each read (0 as 1); the rest
// is the stream.
#include "document_record.h"
#include "fuzz_check.h"
#include "record_stream.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> RecordsOf(std::string_view bytes, size_t read) {
    TRecordStream stream;
    std::vector<std::string> records;
    const auto keep = [&](const std::vector<TStreamPiece>& pieces) {
        for (const TStreamPiece& piece : pieces) {
            if (piece.Kind != TStreamPiece::TKind::Record) continue;
            FUZZ_REQUIRE(piece.Bytes.starts_with(BarcodeVersion));
            FUZZ_REQUIRE(piece.Bytes.ends_with("^|"));
            FUZZ_REQUIRE(piece.Bytes.size() <= TRecordStream::MaxRecordBytes);
            records.push_back(piece.Bytes);
        }
    };
    for (size_t at = 0; at < bytes.size(); at += read) keep(stream.Add(bytes.substr(at, read)));
    keep(stream.Finish());
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t read = std::max<size_t>(1, data[0]);
    FUZZ_REQUIRE(RecordsOf(bytes, read) == RecordsOf(bytes, bytes.size() + 1));
    return 0;
}
