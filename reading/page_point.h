// A point of a page, in its pixels from the top left corner.
#pragma once

#include <cstdint>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};
