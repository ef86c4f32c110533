// Thousands of seeded random symbols, each read back by zxing-cpp and
// compared byte for byte: random bytes and document records of random GBK
// fields, in every shape, at every level, over the whole aspect-ratio range
// (clamped ends included), some inverted. An input too big for one symbol
// must be refused, and only such an input: which ones those are is worked out
// beside the engine, from the literal segmentation rules and a plain count of
// each mode's codewords.
#include "compaction_reference.h"
#include "segmentation_reference.h"
#include "document_record.h"
#include "gbk_codec.h"
#include "pdf417.h"
#include "pdf417_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using trelvanic::test::DecodePDF417Rows;
using trelvanic::test::Hex;

constexpr uint32_t Seed = 15438;
constexpr int Symbols = 4000;

struct TShape {
    const char* Name;
    uint32_t Flags;
    bool WindowSettings = false; // seven columns, level 3
};
const TShape Shapes[] = {
    {"automatic", 0},
    {"fixed columns", efFixedColumns},
    {"fixed rows", efFixedRows},
    {"fixed rectangle", efFixedRectangle},
    {"the window's", efAutoErrorLevel | efFixedColumns, true},
};

int Uniform(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Any bytes; long runs now and then, so that every compaction mode and the
// limits are reached.
std::string RandomBytes(std::mt19937& random) {
    std::string bytes(static_cast<size_t>(Uniform(random, 1, Uniform(random, 0, 3) == 0 ? 1200 : 120)), '\0');
    const int alphabet = Uniform(random, 0, 3);
    for (char& byte : bytes) {
        switch (alphabet) {
        case 0: byte = static_cast<char>(Uniform(random, 0, 255)); break;
        case 1: byte = static_cast<char>(Uniform(random, '0', '9')); break;
        case 2: byte = static_cast<char>(Uniform(random, ' ', '~')); break;
        default: byte = "09AZaz ,.\r\n\t\x80\xFF"[Uniform(random, 0, 14)]; break;
        }
    }
    return bytes;
}

// A value as a clerk types it: Chinese, digits, Latin letters and
// punctuation (line breaks only where the field may span lines), converted to
// GBK as the window converts it.
std::string RandomValue(std::mt19937& random, const TDocumentFieldInfo& info) {
    std::u32string text(static_cast<size_t>(Uniform(random, 0, Uniform(random, 0, 4) == 0 ? 60 : 12)), U' ');
    for (char32_t& c : text) {
        switch (Uniform(random, 0, 5)) {
        case 0:
        case 1: c = static_cast<char32_t>(Uniform(random, 0x4E00, 0x9FA5)); break;
        case 2: c = static_cast<char32_t>(Uniform(random, '0', '9')); break;
        case 3: c = static_cast<char32_t>(Uniform(random, ' ', '~')); break;
        case 4: c = U"，。：；（）《》、—年月日号"[Uniform(random, 0, 13)]; break;
        default: c = U"^|\r\n"[Uniform(random, 0, info.MultiLine ? 3 : 1)]; break;
        }
    }
    std::string utf8;
    for (const char32_t c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return Utf8ToGbk(utf8, info.Label);
}

std::string RandomRecord(std::mt19937& random) {
    TDocumentFields fields;
    for (const TDocumentFieldInfo& info : DocumentFieldInfos) fields.*info.Member = RandomValue(random, info);
    return BuildDocumentRecord(fields);
}

// Text compaction counted character by character over the four sub-mode
// tables: alpha (A-Z, space), lower case (a-z, space), mixed and punctuation.
// A character outside the current sub-mode costs a latch; for punctuation, and
// for upper case within lower case, only when the next two characters need
// that sub-mode too, else a shift. A byte without a text value is sent with a
// byte shift, a whole codeword pair of its own.
enum class TSubMode { Alpha, Lower, Mixed, Punctuation };

bool InSubMode(TSubMode mode, uint8_t c) {
    constexpr std::string_view mixed = "0123456789&\r\t,:#-.$/+%*=^ ";
    constexpr std::string_view punctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
    switch (mode) {
    case TSubMode::Alpha: return (c >= 'A' && c <= 'Z') || c == ' ';
    case TSubMode::Lower: return (c >= 'a' && c <= 'z') || c == ' ';
    case TSubMode::Mixed: return mixed.find(static_cast<char>(c)) != mixed.npos;
    default: return punctuation.find(static_cast<char>(c)) != punctuation.npos;
    }
}

int32_t TextCodewords(const uint8_t* run, int32_t length) {
    using enum TSubMode;
    const auto in = [&](TSubMode mode, int32_t i) { return i < length && InSubMode(mode, run[i]); };
    TSubMode mode = Alpha;
    int32_t values = 0, byteShifts = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = run[i];
        if (InSubMode(mode, c)) {
            ++values;
        } else if (!in(Alpha, i) && !in(Lower, i) && !in(Mixed, i) && !in(Punctuation, i)) {
            // The shift starts a pair: a filler first, in punctuation the alpha latch.
            if (values % 2 != 0) {
                ++values;
                if (mode == Punctuation) mode = Alpha;
            }
            ++byteShifts;
        } else if (mode == Punctuation) { // the alpha latch, then the character again
            ++values;
            mode = Alpha;
            --i;
        } else if (mode == Mixed) { // a latch to any other sub-mode, or a punctuation shift
            values += 2;
            if (in(Lower, i)) mode = Lower;
            else if (in(Alpha, i)) mode = Alpha;
            else if (in(Punctuation, i + 1) && in(Punctuation, i + 2)) mode = Punctuation;
        } else if (in(Alpha, i)) { // upper case from lower case: latch through mixed, or shift
            const bool latch = in(Alpha, i + 1) && in(Alpha, i + 2);
            values += latch ? 3 : 2;
            if (latch) mode = Alpha;
        } else if (in(Lower, i) || in(Mixed, i)) {
            values += 2;
            mode = in(Lower, i) ? Lower : Mixed;
        } else { // punctuation only: latch through mixed, or shift
            const bool latch = in(Punctuation, i + 1) && in(Punctuation, i + 2);
            values += latch ? 3 : 2;
            if (latch) mode = Punctuation;
        }
    }
    return (values + 1) / 2 + 2 * byteShifts;
}

// The data codewords, the length descriptor included, that the input
// compacts to: every run but a leading text run behind its latch; numbers in
// groups of up to 44 digits, bytes five codewords for every six and one for
// each left over.
int32_t DataCodewords(const std::string& input) {
    const auto* data = reinterpret_cast<const uint8_t*>(input.data());
    const reference::TSegmentation segmentation(data, static_cast<int32_t>(input.size()));
    int32_t codewords = 1;
    for (size_t r = 0; r < segmentation.Runs.size(); ++r) {
        const reference::TRun& run = segmentation.Runs[r];
        const int32_t length = run.End - run.Start;
        if (run.Kind != 'T' || r > 0) ++codewords;
        if (run.Kind == 'T') {
            codewords += TextCodewords(data + run.Start, length);
        } else if (run.Kind == 'N') {
            for (int32_t at = run.Start; at < run.End; at += 44) {
                const int32_t digits = std::min(44, run.End - at);
                codewords += static_cast<int32_t>(reference::NumericGroup(data + at, digits).size());
            }
        } else {
            codewords += length / 6 * 5 + length % 6;
        }
    }
    return codewords;
}

TEST(RandomRoundTrip, EveryShapeLevelAndAspectRatioReadsBackExactly) {
    std::mt19937 random(Seed);
    int decoded = 0, refused = 0, failed = 0;
    for (int i = 0; i < Symbols; ++i) {
        const std::string input = i % 2 ? RandomRecord(random) : RandomBytes(random);
        const TShape& shape = Shapes[static_cast<size_t>(i / 2) % std::size(Shapes)];
        TPDF417Param param{};
        PDF417InitParam(&param);
        param.Data = reinterpret_cast<const uint8_t*>(input.data());
        param.DataLength = static_cast<int32_t>(input.size());
        param.Flags = shape.Flags | (Uniform(random, 0, 7) == 0 ? uint32_t{efInvertBitmap} : 0u);
        // Levels in turn, each with and without the caller's level.
        param.ErrorLevel = (i / 10) % 9;
        if ((i / 90) % 2) param.Flags |= efUseErrorLevel;
        param.Columns = Uniform(random, 1, 30);
        param.Rows = Uniform(random, 3, 90);
        if (shape.WindowSettings) {
            param.Columns = 7;
            param.ErrorLevel = 3;
        }
        param.AspectRatio = std::pow(10.0, std::uniform_real_distribution<double>(-3.5, 3.5)(random));
        param.RowHeightRatio = std::uniform_real_distribution<double>(1.0, 8.0)(random);
        const TPDF417Param requested = param;
        const int32_t predicted = DataCodewords(input);
        const bool fits = input.size() <= PDF417MaxDataLength && predicted <= PDF417MaxDataCodewords;
        const std::vector<uint8_t> expected(input.begin(), input.end());

        PDF417Encode(&param);
        SCOPED_TRACE(::testing::Message() << "symbol " << i << ": " << shape.Name << ", flags " << requested.Flags
                                          << ", level " << requested.ErrorLevel << ", aspect ratio "
                                          << requested.AspectRatio << ", " << input.size() << " bytes, "
                                          << predicted << " data codewords predicted\n   input "
                                          << Hex(expected));
        if (!fits) {
            if (param.ErrorCode == ecTextTooLong) {
                ++refused;
            } else {
                ++failed;
                ADD_FAILURE() << "predicted too long, error code " << param.ErrorCode;
            }
            PDF417FreeParam(&param);
            continue;
        }
        if (param.ErrorCode != ecSuccess) {
            ++failed;
            ADD_FAILURE() << "predicted to fit, error code " << param.ErrorCode;
            continue;
        }
        const auto symbol = DecodePDF417Rows(param.RowBits, param.RowWidth, param.Rows,
                                             (param.Flags & efInvertBitmap) != 0, 2, 3);
        if (!symbol.Ok) {
            ++failed;
            ADD_FAILURE() << "unreadable: " << param.Columns << " x " << param.Rows << ", level " << param.ErrorLevel;
        } else if (symbol.Bytes != expected) {
            ++failed;
            ADD_FAILURE() << "decoded " << Hex(symbol.Bytes);
        } else {
            ++decoded;
        }
        PDF417FreeParam(&param);
    }
    std::printf("random round trips (seed %u): %d symbols decoded exactly, %d inputs refused as too long as "
                "predicted, %d failures\n",
                Seed, decoded, refused, failed);
    EXPECT_EQ(decoded + refused, Symbols);
    // Both outcomes are exercised, or the prediction proves nothing.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
