/*
 * Converts directions and source kinds to and from the lowercase names used in files and on the
 * command line, and formats ledger numbers. One table of source kinds serves both lookup
 * directions, so a name listed there is written and read back alike.
 */
#include "register_entry.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TSourceKind, std::string_view>, 6> SourceKindNames{{
    {TSourceKind::Export, "export"},
    {TSourceKind::Batch, "batch"},
    {TSourceKind::Stamp, "stamp"},
    {TSourceKind::Scan, "scan"},
    {TSourceKind::Scanner, "scanner"},
    {TSourceKind::Command, "command"},
}};

} // namespace

std::string_view DirectionName(TDirection direction) {
    return direction == TDirection::Sent ? "sent" : "received";
}

std::optional<TDirection> DirectionOfName(std::string_view name) {
    if (name == "sent") return TDirection::Sent;
    if (name == "received") return TDirection::Received;
    return std::nullopt;
}

std::string_view SourceKindName(TSourceKind kind) {
    for (const auto& [known, name] : SourceKindNames) {
        if (known == kind) return name;
    }
    // Reached only for a kind missing from the table. All six enumerators are listed, so this is a
    // fallback.
    return "command";
}

std::optional<TSourceKind> SourceKindOfName(std::string_view name) {
    for (const auto& [kind, known] : SourceKindNames) {
        if (known == name) return kind;
    }
    return std::nullopt;
}

std::string LedgerNumber(const TRegisterEntry& entry) {
    std::string serial = std::to_string(entry.Serial);
    // Pads to four digits but never truncates: year 2026 with serial 7 gives 2026-0007, and serial
    // 12345 gives 2026-12345.
    if (serial.size() < 4) serial.insert(0, 4 - serial.size(), '0');
    return std::to_string(entry.Year) + "-" + serial;
}
