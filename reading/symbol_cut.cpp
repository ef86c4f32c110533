/*
 * Copies the rectangle of the page around a symbol's four corners into a new page of its own, and
 * moves the corners into that page's coordinates.
 */
#include "symbol_cut.h"

#include <algorithm>
#include <cstring>

TSymbolCut CutAroundSymbol(const TGrayPage& page, const std::array<TPoint, 4>& corners) {
    const auto [left, right] =
        std::minmax({corners[0].X, corners[1].X, corners[2].X, corners[3].X});
    const auto [top, bottom] =
        std::minmax({corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y});
    // Worked out in 64 bits, so adding or taking off the margin cannot overflow int32. A symbol
    // 200 by 120 pixels gets min(200, 120) / 4 = 30; one 10 pixels wide gets max(4, 2) = 4.
    const int64_t margin =
        std::max<int64_t>(4, std::min(int64_t{right} - left + 1, int64_t{bottom} - top + 1) / 4);
    const int64_t cutLeft = std::max<int64_t>(0, left - margin);
    const int64_t cutTop = std::max<int64_t>(0, top - margin);
    const int64_t cutRight = std::min<int64_t>(page.Width - 1, right + margin);
    const int64_t cutBottom = std::min<int64_t>(page.Height - 1, bottom + margin);
    TSymbolCut cut;
    // When the corners lie wholly off the page, clamping leaves left past right (or top past
    // bottom), and the cut is returned default-built.
    if (cutLeft > cutRight || cutTop > cutBottom) return cut;
    cut.Picture.Width = static_cast<int32_t>(cutRight - cutLeft + 1);
    cut.Picture.Height = static_cast<int32_t>(cutBottom - cutTop + 1);
    cut.Picture.Pixels.resize(static_cast<size_t>(cut.Picture.Width) *
                              static_cast<size_t>(cut.Picture.Height));
    // Each cut row is one unbroken run of the page row, starting at cutLeft.
    for (int32_t y = 0; y < cut.Picture.Height; ++y)
        std::memcpy(cut.Picture.Pixels.data() + static_cast<size_t>(y) * cut.Picture.Width,
                    page.Pixels.data() + static_cast<size_t>(cutTop + y) * page.Width + cutLeft,
                    static_cast<size_t>(cut.Picture.Width));
    // The corners are shifted but not clamped, so a corner off the page stays outside the cut's
    // pixels.
    for (size_t i = 0; i < corners.size(); ++i)
        cut.Corners[i] = {static_cast<int32_t>(corners[i].X - cutLeft),
                          static_cast<int32_t>(corners[i].Y - cutTop)};
    return cut;
}
