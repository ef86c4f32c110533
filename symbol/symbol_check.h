// Every symbol is read back from its own picture before it leaves the
// program: an encoder, rasterizer or vector writer fault then stops at the
// desk instead of reaching paper. The reader is zxing-cpp, independent of
// our engine.
#pragma once

#include "exception.h"
#include "symbol_raster.h"

#include <string_view>

// A picture that does not read back as the bytes it was made from.
class TSymbolMisread : public Exception {
public:
    using Exception::Exception;
};

// Reads the symbol in the picture (a set bit dark; `inverted` when the
// symbol is light on a dark ground) and compares its bytes with `meant`.
// Throws TSymbolMisread, saying what was read, when they differ or nothing
// can be read.
void CheckSymbolReadsBack(const TMonoRaster& picture, std::string_view meant,
                          bool inverted = false);
