#include "record_parser.h"

#include "document_record.h"
#include "gbk_codec.h"

#include <cstdio>
#include <optional>
#include <span>

namespace {

// After the version come the thirteen positions of the values; the eighth
// holds the secrecy level and period together.
constexpr size_t ValuePositions = 13;
constexpr size_t SecrecyPosition = 6;
constexpr size_t UrgencyPosition = 7;

struct TPiece {
    std::string_view Bytes;
    size_t Offset;
};

// Splits at the carets that stand as characters: a caret or a bar can also
// be the second byte of a two-byte character, which is not a separator.
std::vector<TPiece> SplitAtCarets(std::string_view record) {
    std::vector<TPiece> pieces;
    size_t start = 0;
    for (size_t i = 0; i < record.size();) {
        const auto byte = static_cast<uint8_t>(record[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < record.size()) {
            i += 2;
        } else if (byte == '^') {
            pieces.push_back({record.substr(start, i - start), start});
            start = ++i;
        } else {
            ++i;
        }
    }
    pieces.push_back({record.substr(start), start});
    return pieces;
}

std::string Quoted(std::string_view gbk) {
    return "\"" + RecordText(gbk) + "\"";
}

std::vector<std::string> ListInGbk(std::span<const std::string_view> list) {
    std::vector<std::string> gbk;
    for (const std::string_view value : list)
        gbk.push_back(Utf8ToGbk(value, "list"));
    return gbk;
}

const std::vector<std::string>& SecrecyLevelsInGbk() {
    static const std::vector<std::string> levels = ListInGbk(SecrecyLevels);
    return levels;
}

const std::vector<std::string>& UrgencyLevelsInGbk() {
    static const std::vector<std::string> levels = ListInGbk(UrgencyLevels);
    return levels;
}

// The level from the window's list that the position starts with, if any.
std::optional<std::string_view> SecrecyLevelOf(std::string_view position) {
    for (const std::string& level : SecrecyLevelsInGbk())
        if (position.starts_with(level)) return position.substr(0, level.size());
    return std::nullopt;
}

bool IsUrgencyFromTheList(std::string_view position) {
    for (const std::string& level : UrgencyLevelsInGbk())
        if (position == level) return true;
    return false;
}

// Every way to share the pieces out among the thirteen positions (a value
// taking several pieces held carets), found by working out, for each position
// and piece, whether the positions before can end there and the positions
// after can start there. A position is certain where all ways give it the
// same value. Ways that the window could not have produced (a secrecy level
// or an urgency off its lists) are left out unless no way is left.
struct TReadings {
    std::array<std::optional<std::string_view>, ValuePositions> Values;
    std::array<bool, ValuePositions> Agreed{};
    bool Any = false;
};

TReadings ReadPositions(std::string_view record, const std::vector<TPiece>& pieces,
                        bool windowOnly) {
    const size_t n = pieces.size();
    const size_t extra = n - ValuePositions;
    const auto value = [&](size_t first, size_t last) {
        return record.substr(pieces[first].Offset, pieces[last].Offset + pieces[last].Bytes.size() -
                                                       pieces[first].Offset);
    };
    const auto allowed = [&](size_t position, size_t first, size_t last) {
        if (!windowOnly) return true;
        if (position == SecrecyPosition) return SecrecyLevelOf(value(first, last)).has_value();
        if (position == UrgencyPosition) return IsUrgencyFromTheList(value(first, last));
        return true;
    };
    // after[p][i]: positions p.. can take exactly the pieces i..; before[p][i]:
    // positions ..p-1 can take exactly the pieces ..i-1.
    std::vector<std::vector<char>> after(ValuePositions + 1, std::vector<char>(n + 1, 0));
    std::vector<std::vector<char>> before(ValuePositions + 1, std::vector<char>(n + 1, 0));
    after[ValuePositions][n] = 1;
    for (size_t p = ValuePositions; p-- > 0;)
        for (size_t i = p; i <= p + extra; ++i)
            for (size_t j = i; j <= i + extra && j < n && !after[p][i]; ++j)
                after[p][i] = after[p + 1][j + 1] && allowed(p, i, j);
    before[0][0] = 1;
    TReadings readings;
    readings.Agreed.fill(true);
    readings.Any = after[0][0] != 0;
    for (size_t p = 0; p < ValuePositions; ++p) {
        for (size_t i = p; i <= p + extra; ++i) {
            if (!before[p][i]) continue;
            for (size_t j = i; j <= i + extra && j < n; ++j) {
                if (!after[p + 1][j + 1] || !allowed(p, i, j)) continue;
                before[p + 1][j + 1] = 1;
                const std::string_view candidate = value(i, j);
                if (!readings.Values[p])
                    readings.Values[p] = candidate;
                else if (*readings.Values[p] != candidate)
                    readings.Agreed[p] = false;
            }
        }
    }
    return readings;
}

// The field of DocumentFieldInfos that a position fills (the secrecy
// position fills two).
size_t FieldOfPosition(size_t position) {
    return position < SecrecyPosition ? position : position + 1;
}

void Fill(TParsedRecord& parsed, size_t position, std::string_view value) {
    if (position == SecrecyPosition) {
        const std::optional<std::string_view> level = SecrecyLevelOf(value);
        parsed.Fields.SecrecyLevel = level.value_or(value);
        parsed.Fields.SecrecyPeriod = value.substr(level ? level->size() : value.size());
        if (!level && !value.empty())
            parsed.Problems.push_back("The secrecy level " + Quoted(value) +
                                      " is none of 无, 秘密, 机密, 绝密: kept whole as the level.");
        parsed.Read[6] = parsed.Read[7] = true;
        return;
    }
    const size_t field = FieldOfPosition(position);
    parsed.Fields.*DocumentFieldInfos[field].Member = value;
    parsed.Read[field] = true;
}

void CheckGbk(TParsedRecord& parsed, const std::vector<TPiece>& pieces) {
    for (const TPiece& piece : pieces) {
        if (const std::optional<size_t> bad = FindInvalidGbk(piece.Bytes)) {
            char detail[96];
            std::snprintf(detail, sizeof detail,
                          "The record is not valid code page 936 text at byte offset %zu (0x%02X).",
                          piece.Offset + *bad, static_cast<uint8_t>(piece.Bytes[*bad]));
            parsed.Problems.emplace_back(detail);
        }
    }
}

} // namespace

TParsedRecord ParseDocumentRecord(std::string_view record) {
    TParsedRecord parsed;
    std::vector<TPiece> pieces = SplitAtCarets(record);
    CheckGbk(parsed, pieces);
    if (pieces.size() == 1) {
        parsed.Problems.push_back("This is not a document barcode record: it holds no caret.");
        return parsed;
    }
    if (pieces.front().Bytes != BarcodeVersion)
        parsed.Problems.push_back("The record begins with " + Quoted(pieces.front().Bytes) +
                                  ", not \"" + std::string(BarcodeVersion) + "\".");
    pieces.erase(pieces.begin());

    // The end is a bar of its own after the last caret.
    const std::string_view last = pieces.back().Bytes;
    if (last.starts_with('|')) {
        if (last.size() > 1)
            parsed.Problems.push_back(std::to_string(last.size() - 1) +
                                      " bytes follow the end \"^|\" of the record.");
        pieces.pop_back();
    } else {
        parsed.Problems.push_back("The record does not end with \"^|\".");
    }

    if (pieces.size() < ValuePositions) {
        parsed.Problems.push_back("The record holds " + std::to_string(pieces.size()) +
                                  " positions after its version, not " +
                                  std::to_string(ValuePositions) +
                                  ": the fields after them are not read.");
        for (size_t p = 0; p < pieces.size(); ++p)
            Fill(parsed, p, pieces[p].Bytes);
        return parsed;
    }
    if (pieces.size() == ValuePositions) {
        for (size_t p = 0; p < ValuePositions; ++p)
            Fill(parsed, p, pieces[p].Bytes);
        return parsed;
    }

    parsed.Ambiguous = true;
    TReadings readings = ReadPositions(record, pieces, true);
    if (!readings.Any) readings = ReadPositions(record, pieces, false);
    std::string unread;
    for (size_t p = 0; p < ValuePositions; ++p) {
        if (readings.Agreed[p] && readings.Values[p]) {
            Fill(parsed, p, *readings.Values[p]);
            continue;
        }
        for (const size_t field :
             p == SecrecyPosition ? std::vector<size_t>{6, 7} : std::vector{FieldOfPosition(p)})
            unread += (unread.empty() ? "" : ", ") + std::string(DocumentFieldInfos[field].Label);
    }
    parsed.Problems.push_back(
        "The record holds " + std::to_string(pieces.size() - ValuePositions) +
        " caret(s) more than its positions need, so a value holds a caret and the positions "
        "are ambiguous; not read: " +
        (unread.empty() ? std::string("none") : unread) + ".");
    return parsed;
}

std::string RecordText(std::string_view record) {
    std::string text;
    while (!record.empty()) {
        const size_t valid = FindInvalidGbk(record).value_or(record.size());
        for (const char c : GbkToUtf8(record.substr(0, valid), "record")) {
            const auto byte = static_cast<uint8_t>(c);
            if ((byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                text += escaped;
            } else {
                text += c;
            }
        }
        if (valid == record.size()) break;
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<uint8_t>(record[valid]));
        text += escaped;
        record.remove_prefix(valid + 1);
    }
    return text;
}
