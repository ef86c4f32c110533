// Where the symbol goes on the first page: a corner of the page and offsets
// from it in millimetres, or by default in the margin beside that corner,
// and whether it then stays out of the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int64_t EmuPerMillimetre = 36000;
inline constexpr int64_t EmuPerTwip = 635;

enum class TStampCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// "top-left", "top-right", "bottom-left", "bottom-right"; none for another name.
std::optional<TStampCorner> StampCornerNamed(std::string_view name);
std::string_view StampCornerName(TStampCorner corner);

struct TStampPosition {
    TStampCorner Corner = TStampCorner::TopLeft;
    // From the corner's vertical page edge to the symbol's nearer side, and
    // from its horizontal page edge to the symbol's nearer top or bottom.
    // None: across, the margin of that side (the symbol's edge on the text's
    // edge); down or up, the symbol centred in the top or bottom margin.
    std::optional<double> XMillimetres;
    std::optional<double> YMillimetres;
};

// A page and its margins in EMU, as the first section states them.
struct TPageGeometry {
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t Top = 0;
    int64_t Bottom = 0;
    int64_t Left = 0;
    int64_t Right = 0;
};

// A4 with the margins of GB/T 9704 (top 37, bottom 35, left 28, right 26 mm),
// for a document that does not state its page.
TPageGeometry OfficialPageGeometry();

struct TStampPlacement {
    // The symbol's top left corner from the page's top left corner, in EMU.
    int64_t X = 0;
    int64_t Y = 0;
    // What the caller should show: the symbol reaches into the text area
    // or past the page's edge there.
    std::vector<std::string> Warnings;
};

// Places a symbol of `width` × `height` EMU.
TStampPlacement PlaceStamp(const TPageGeometry& page, int64_t width, int64_t height,
                           const TStampPosition& position);
