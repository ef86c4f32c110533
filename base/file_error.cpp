/*
 * Builds TFileError messages from a kind, an optional source and a predicate. The parts are kept
 * so that Named can rebuild the message with a source. ByteSizeText writes a size in the largest
 * binary unit that divides it exactly.
 */
#include "file_error.h"

namespace {

std::string Message(std::string_view kind, std::string_view source, std::string_view predicate) {
    std::string message = "The ";
    message += kind;
    // With no source the message reads "The table is damaged: …"; with a source, the quoted source
    // sits between the kind and the predicate.
    if (!source.empty()) {
        message += ' ';
        message += source;
    }
    message += ' ';
    message += predicate;
    return message;
}

} // namespace

TFileError::TFileError(std::string_view kind, std::string_view predicate)
    : TFileError(kind, {}, predicate) {}

TFileError::TFileError(std::string_view kind, std::string_view source, std::string_view predicate)
    : Exception(Message(kind, source, predicate)), FKind(kind), FSource(source),
      FPredicate(predicate) {}

TFileError TFileError::Named(std::string_view source) const {
    return TFileError(FKind, source, FPredicate);
}

std::string ByteSizeText(size_t bytes) {
    constexpr size_t kib = 1024;
    constexpr size_t mib = kib * 1024;
    // Only exact multiples take a unit: 2097152 gives "2 MiB", 1536 gives "1536 bytes", and 0
    // gives "0 bytes".
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}
