// The PDF417 symbols on a page, read by zxing-cpp: their bytes as encoded,
// whatever character set they are in, and where they lie.
#pragma once

#include "gray_page.h"
#include "page_point.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TFoundSymbol {
    // The symbol's content byte for byte: a record is GBK, which no guess of
    // a character set turns into text reliably.
    std::string Bytes;
    // Top left, top right, bottom right and bottom left of the symbol as it
    // reads, in page pixels: on a page turned round, the top left is not
    // the page's.
    std::array<TPoint, 4> Corners;
};

// Every symbol found anywhere on the page and in any orientation, in reading
// order: line by line from the top, each line from the left. Symbols that
// cannot be decoded are left out. Throws Exception when the pixels do not
// fill the page's size.
std::vector<TFoundSymbol> FindSymbols(const TGrayPage& page);
