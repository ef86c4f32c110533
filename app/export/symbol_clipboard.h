// The export's symbol onto the system clipboard: through Qt, and on Windows
// in the formats word processors take there (windows_clipboard.h), so that a
// paste into Word gets the metafile, at its size.
#pragma once

#include <QMimeData>

#include <memory>

// `symbol` as the export makes it: the bitmap as image data, the metafile
// (MetafileMimeType) and "image/svg+xml". Throws Exception when the Windows
// clipboard cannot take it.
void PutSymbolOnClipboard(std::unique_ptr<QMimeData> symbol);
