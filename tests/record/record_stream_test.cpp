// Records out of a scanner's bytes, however the serial port splits them.
#include "record_stream.h"

#include "document_record.h"

#include <gtest/gtest.h>

namespace {

using TKind = TStreamPiece::TKind;

std::string RecordOf(std::string_view barcode, std::string_view title = "关于通知") {
    TDocumentFields fields;
    fields.BarcodeNumber = barcode;
    fields.DocumentTitle = title;
    return BuildDocumentRecord(fields);
}

// The pieces of the bytes fed in reads of the given sizes (the last size
// repeated), then the end of the stream; of a record too long only its
// first 40 bytes, all a stream keeps of it.
std::vector<std::pair<TKind, std::string>> Pieces(std::string_view bytes, std::vector<size_t> reads) {
    TRecordStream stream;
    std::vector<std::pair<TKind, std::string>> found;
    const auto keep = [&](const std::vector<TStreamPiece>& pieces) {
        for (const TStreamPiece& piece : pieces)
            found.emplace_back(piece.Kind, piece.Kind == TKind::TooLong ? piece.Bytes.substr(0, 40) : piece.Bytes);
    };
    for (size_t at = 0, read = 0; at < bytes.size(); ++read) {
        const size_t size = std::max<size_t>(1, reads[std::min(read, reads.size() - 1)]);
        keep(stream.Add(bytes.substr(at, size)));
        at += size;
    }
    keep(stream.Finish());
    return found;
}

TEST(RecordStreamTest, RecordsWhateverTheSuffixAndTheSplits) {
    const std::string a = RecordOf("0001"), b = RecordOf("0002"), c = RecordOf("0003"), d = RecordOf("0004");
    const std::string bytes = a + "\r" + b + "\n" + c + "\r\n" + d;
    const std::vector<std::pair<TKind, std::string>> expected{
        {TKind::Record, a}, {TKind::Record, b}, {TKind::Record, c}, {TKind::Record, d}};
    EXPECT_EQ(Pieces(bytes, {bytes.size()}), expected);
    EXPECT_EQ(Pieces(bytes, {1}), expected);
    for (size_t split = 1; split < bytes.size(); ++split) {
        ASSERT_EQ(Pieces(bytes, {split, bytes.size()}), expected) << split;
    }
    EXPECT_EQ(Pieces(bytes, {7, 3, 11}), expected);
}

TEST(RecordStreamTest, WhatIsNotARecordIsToldApart) {
    const std::string a = RecordOf("0001");
    // An end mark inside the title: the record goes on to its own end.
    const std::string caret = RecordOf("0002", "甲^|乙");
    const std::string tooLong = RecordOf("0003", std::string(1900, 'x'));
    const std::string cut = a.substr(0, 30);
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<std::pair<TKind, std::string>> Pieces;
    } cases[] = {
        {"garbage between", "AIM]L0" + a + "\r\n??garbage\r\n" + a,
         {{TKind::Ignored, "AIM]L0"}, {TKind::Record, a}, {TKind::Ignored, "??garbage"}, {TKind::Record, a}}},
        {"an end mark inside a value", caret + "\r" + a, {{TKind::Record, caret}, {TKind::Record, a}}},
        {"longer than a symbol holds", tooLong + "\r\n" + a,
         {{TKind::TooLong, tooLong.substr(0, 40)}, {TKind::Record, a}}},
        {"cut short by the next", cut + a, {{TKind::Incomplete, cut}, {TKind::Record, a}}},
        {"cut short by the end of the stream", a + cut, {{TKind::Record, a}, {TKind::Incomplete, cut}}},
        {"a header split at the end", a + "GB0626", {{TKind::Record, a}, {TKind::Ignored, "GB0626"}}},
        {"only line ends", "\r\n\r\n", {}},
    };
    for (const auto& [name, bytes, pieces] : cases) {
        EXPECT_EQ(Pieces(bytes, {bytes.size()}), pieces) << name;
        EXPECT_EQ(Pieces(bytes, {1}), pieces) << name << ", a byte a read";
    }
}

TEST(RecordStreamTest, ARecordWithoutEndLongerThanASymbolIsDroppedUntilTheNext) {
    const std::string a = RecordOf("0001");
    // The next header arriving across the read that makes the first too long
    // (at 1852 bytes, in reads of 64) is kept.
    for (const size_t length : {3000, 1840}) {
        const std::string endless = "GB0626-2005^" + std::string(length, 'y');
        for (const size_t read : {100, 64, 1}) {
            const auto pieces = Pieces(endless + a, {read});
            ASSERT_EQ(pieces.size(), 2u) << length << ", " << read;
            EXPECT_EQ(pieces[0].first, TKind::TooLong);
            EXPECT_EQ(pieces[1], std::pair(TKind::Record, a));
        }
    }
}

} // namespace
