// Symbols and pictures as rows of '#' (set or black) and '.', so that tests
// state small geometries as they look.
#pragma once

#include "symbol_modules.h"
#include "symbol_raster.h"

#include <QImage>

#include <string>
#include <vector>

namespace trelvanic::test {

// Rows of '#' (set) and '.' modules.
inline TSymbolModules Modules(const std::vector<std::string>& rows, bool inverted = false) {
    // Takes the width from rows[0], so at least one row is needed and every row must be at least
    // that long. Bits go most significant first, and each row is padded to whole bytes. For
    // example, 9 modules give BytesPerRow 2, and module 8 is 0x80 in the second byte.
    TSymbolModules symbol;
    symbol.Width = static_cast<int32_t>(rows[0].size());
    symbol.Rows = static_cast<int32_t>(rows.size());
    symbol.BytesPerRow = (symbol.Width + 7) / 8;
    symbol.Bits.assign(static_cast<size_t>(symbol.BytesPerRow) * symbol.Rows, 0);
    symbol.Inverted = inverted;
    for (int32_t y = 0; y < symbol.Rows; ++y)
        for (int32_t x = 0; x < symbol.Width; ++x)
            if (rows[y][x] == '#')
                symbol.Bits[y * symbol.BytesPerRow + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    return symbol;
}

// One string per raster line, '#' where IsBlack. EXPECT_EQ on two such vectors compares pictures
// row by row and prints both as pictures when they differ.
inline std::vector<std::string> Art(const TMonoRaster& raster) {
    std::vector<std::string> art;
    for (int32_t y = 0; y < raster.Height; ++y) {
        std::string line;
        for (int32_t x = 0; x < raster.Width; ++x)
            line += raster.IsBlack(x, y) ? '#' : '.';
        art.push_back(line);
    }
    return art;
}

// Reads through pixel() and qGray, so any format works, 1-bit PNG and PBM included. Any grey below
// 128 counts as black.
inline std::vector<std::string> Art(const QImage& image) {
    std::vector<std::string> art;
    for (int y = 0; y < image.height(); ++y) {
        std::string line;
        for (int x = 0; x < image.width(); ++x)
            line += qGray(image.pixel(x, y)) < 128 ? '#' : '.';
        art.push_back(line);
    }
    return art;
}

} // namespace trelvanic::test
