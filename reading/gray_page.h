// A page as the symbol finder sees it: 8-bit gray, 0 black and 255 white,
// rows of Width bytes top to bottom without padding.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct TGrayPage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// Gets each page of a file with its number, from 1; returns false to stop
// reading.
using TScanPageHandler = std::function<bool(int32_t page, const TGrayPage& picture)>;

// Told the number of each page before it is decoded: a reader in a process
// of its own says so, so that a fault is put down to the right page.
using TPageBeginHandler = std::function<void(int32_t page)>;
