// A picture pasted or dropped onto the reading window, as the symbol finder
// reads a page.
#pragma once

#include "gray_page.h"

#include <QImage>

// 8-bit gray with any transparency laid over white paper: a symbol copied
// from a document is often black on transparent.
TGrayPage GrayPageOf(const QImage& image);
