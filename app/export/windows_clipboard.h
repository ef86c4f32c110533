// The symbol on the Windows clipboard in the formats word processors take
// there: the 1-bit bitmap the window has always given (CF_DIB), the same
// symbol as an enhanced metafile (CF_ENHMETAFILE), which Word and WPS paste
// as a vector picture at its size, and SVG (the registered format
// "image/svg+xml"). Qt's clipboard would offer the metafile only under a
// name of its own, which no word processor asks for, so the window writes
// the clipboard itself on Windows. Win32 only, no Qt.
#pragma once

#include "symbol_raster.h"

#include <string_view>

// Replaces what the clipboard holds; the formats stay on it after the
// program ends. Throws Exception when the clipboard cannot be taken or a
// format not put on it, leaving it empty rather than half written.
void PutOnWindowsClipboard(const TMonoRaster& bitmap, std::string_view emf, std::string_view svg);
