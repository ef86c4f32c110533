/*
 * Turns a corner and optional offsets into the symbol's top-left position on the first page in
 * EMU, and warns when the symbol leaves the page or overlaps the text area between the margins.
 * Millimetres are rounded to whole EMU, and warnings print EMU back as millimetres to one decimal.
 */
#include "stamp_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int64_t Emu(double millimetres) {
    return std::llround(millimetres * EmuPerMillimetre);
}

std::string Millimetres(int64_t emu) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(emu) / EmuPerMillimetre);
    return text;
}

bool IsRight(TStampCorner corner) {
    return corner == TStampCorner::TopRight || corner == TStampCorner::BottomRight;
}
bool IsBottom(TStampCorner corner) {
    return corner == TStampCorner::BottomLeft || corner == TStampCorner::BottomRight;
}

} // namespace

std::optional<TStampCorner> StampCornerNamed(std::string_view name) {
    for (const TStampCorner corner : {TStampCorner::TopLeft, TStampCorner::TopRight,
                                      TStampCorner::BottomLeft, TStampCorner::BottomRight})
        if (name == StampCornerName(corner)) return corner;
    return std::nullopt;
}

std::string_view StampCornerName(TStampCorner corner) {
    switch (corner) {
    case TStampCorner::TopLeft: return "top-left";
    case TStampCorner::TopRight: return "top-right";
    case TStampCorner::BottomLeft: return "bottom-left";
    case TStampCorner::BottomRight: return "bottom-right";
    }
    return "top-left";
}

TPageGeometry OfficialPageGeometry() {
    // In TPageGeometry's field order: width, height, then the top, bottom, left and right margins.
    return {Emu(210), Emu(297), Emu(37), Emu(35), Emu(28), Emu(26)};
}

TStampPlacement PlaceStamp(const TPageGeometry& page, int64_t width, int64_t height,
                           const TStampPosition& position) {
    const bool right = IsRight(position.Corner);
    const bool bottom = IsBottom(position.Corner);
    const int64_t margin = bottom ? page.Bottom : page.Top;
    const int64_t across = position.XMillimetres ? Emu(*position.XMillimetres)
                                                 : (right ? page.Right : page.Left);
    const int64_t down = position.YMillimetres ? Emu(*position.YMillimetres)
                                               : std::max<int64_t>(0, (margin - height) / 2);
    TStampPlacement placement;
    // Offsets are measured from the chosen corner's edges, so right and bottom corners are
    // mirrored into top-left coordinates: on a 210 mm page with a 26 mm right margin, a 30 mm
    // symbol sits at X = 210 − 26 − 30 = 154 mm.
    placement.X = right ? page.Width - across - width : across;
    placement.Y = bottom ? page.Height - down - height : down;

    const int64_t x = placement.X, y = placement.Y;
    const std::string size = Millimetres(width) + " × " + Millimetres(height) + " mm";
    if (x < 0 || y < 0 || x + width > page.Width || y + height > page.Height) {
        placement.Warnings.push_back("The symbol (" + size +
                                     ") runs past the edge of the page at this position (the page "
                                     "is " + Millimetres(page.Width) + " × " +
                                     Millimetres(page.Height) + " mm): part of it will not print.");
    }
    // The text area is the page less its margins. The symbol counts as in it only when it overlaps
    // in both directions, so one within the text's columns but wholly inside the top margin gives
    // no warning.
    const bool intoText = x < page.Width - page.Right && x + width > page.Left &&
                          y < page.Height - page.Bottom && y + height > page.Top;
    if (intoText) {
        std::string where = position.XMillimetres || position.YMillimetres
                                ? "at this position"
                                : std::string(bottom ? "in the bottom" : "in the top") +
                                      " margin (" + Millimetres(margin) + " mm)";
        placement.Warnings.push_back(
            "The symbol (" + size + ") does not fit " + where +
            ": it reaches into the text area and may cover text (the first page's margins are "
            "top " + Millimetres(page.Top) + ", bottom " + Millimetres(page.Bottom) + ", left " +
            Millimetres(page.Left) + ", right " + Millimetres(page.Right) + " mm).");
    }
    return placement;
}
