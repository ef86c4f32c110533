// An entry's symbol drawn again from its record by our own encoder, in the
// shape the main window gives it: what was sent or received, not a scan.
#pragma once

#include <QImage>

#include <string_view>

// At two pixels a module with its quiet zone; null when the record does not
// fit one symbol.
QImage EntrySymbolImage(std::string_view record);
