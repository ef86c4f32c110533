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
    // a character set turns into text reliably. A symbol that declares its
    // character set (ECI) gives it as the ECI protocol writes it, for
    // ContentOfEciProtocol to convert.
    std::string Bytes;
    bool EciProtocol = false;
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

// Each symbol once: zxing reads a turned, noisy page in more than one pass
// and may give one symbol twice, so the same content where it already lies
// is dropped; the same record printed in two places stays twice.
std::vector<TFoundSymbol> EachSymbolOnce(std::vector<TFoundSymbol> symbols);
