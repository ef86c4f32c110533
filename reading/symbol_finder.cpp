#include "symbol_finder.h"

#include "exception.h"
#include "skew_correction.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace {

struct TBox {
    int32_t Left, Top, Right, Bottom;
};

TBox BoxOf(const TFoundSymbol& symbol) {
    TBox box{symbol.Corners[0].X, symbol.Corners[0].Y, symbol.Corners[0].X, symbol.Corners[0].Y};
    for (const TPoint& corner : symbol.Corners) {
        box.Left = std::min(box.Left, corner.X);
        box.Top = std::min(box.Top, corner.Y);
        box.Right = std::max(box.Right, corner.X);
        box.Bottom = std::max(box.Bottom, corner.Y);
    }
    return box;
}

bool Overlap(const TBox& a, const TBox& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// What a reading gave: the bytes, in the ECI protocol's form when the symbol
// declares a character set.
struct TSymbolContent {
    std::string Bytes;
    bool EciProtocol = false;
    bool operator==(const TSymbolContent&) const = default;
};

TSymbolContent ContentOf(const ZXing::Result& result) {
    if (result.hasECI()) {
        const ZXing::ByteArray eci = result.bytesECI();
        return {std::string(eci.begin(), eci.end()), true};
    }
    return {std::string(result.bytes().begin(), result.bytes().end()), false};
}

TSymbolContent ContentOf(const TFoundSymbol& symbol) {
    return {symbol.Bytes, symbol.EciProtocol};
}

// A symbol starts a new line when its top lies below the middle of the
// line's first symbol, so that symbols side by side stay one line although
// their tops differ.
void SortInReadingOrder(std::vector<TFoundSymbol>& symbols) {
    const auto top = [](const TFoundSymbol& a, const TFoundSymbol& b) {
        return BoxOf(a).Top < BoxOf(b).Top;
    };
    const auto left = [](const TFoundSymbol& a, const TFoundSymbol& b) {
        return BoxOf(a).Left < BoxOf(b).Left;
    };
    std::stable_sort(symbols.begin(), symbols.end(), top);
    auto line = symbols.begin();
    for (auto symbol = symbols.begin();; ++symbol) {
        if (symbol != symbols.end()) {
            const TBox first = BoxOf(*line);
            if (BoxOf(*symbol).Top <= first.Top + (first.Bottom - first.Top) / 2) continue;
        }
        std::stable_sort(line, symbol, left);
        if (symbol == symbols.end()) return;
        line = symbol;
    }
}

// A real symbol is more than a few pixels each way and, however it is
// turned, fills a good part of its bounding box; zxing now and then reports
// a phantom ("AAAA" on a page of text) whose corners make a sliver.
constexpr int32_t MinSymbolSide = 8;

bool IsPlausible(const TFoundSymbol& symbol) {
    const TBox box = BoxOf(symbol);
    const int64_t width = box.Right - box.Left;
    const int64_t height = box.Bottom - box.Top;
    if (width < MinSymbolSide || height < MinSymbolSide) return false;
    int64_t twiceArea = 0; // shoelace formula over the four corners
    for (size_t i = 0; i < symbol.Corners.size(); ++i) {
        const TPoint& a = symbol.Corners[i];
        const TPoint& b = symbol.Corners[(i + 1) % symbol.Corners.size()];
        twiceArea += int64_t{a.X} * b.Y - int64_t{b.X} * a.Y;
    }
    // At least a third: a scan's skew is a few degrees, a sliver fills next
    // to nothing.
    return std::abs(twiceArea) >= width * height * 2 / 3;
}

// A part of the view on a grid `Zoom` times as fine (bilinear, in fixed
// point: a third of a page's reading time went here in floating point).
struct TFinerPart {
    int32_t Left = 0, Top = 0, Zoom = 1; // where it lies in the view
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
};

// Where each fine pixel samples the view along one axis: the view pixel
// before it and the weight of the one after, in 256ths.
struct TTap {
    int32_t Before;
    int32_t Weight;
};

std::vector<TTap> Taps(int32_t first, int32_t count, int32_t zoom, int32_t viewSize) {
    std::vector<TTap> taps(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The centre of fine pixel i, in view pixels: first + (i + 0.5) / zoom - 0.5.
        const int32_t at256 = first * 256 + ((2 * i + 1) * 128) / zoom - 128;
        const int32_t before = std::clamp(at256 >> 8, 0, viewSize - 2);
        taps[static_cast<size_t>(i)] = {before, std::clamp(at256 - before * 256, 0, 256)};
    }
    return taps;
}

TFinerPart FinerPart(const ZXing::ImageView& view, const TBox& box, int32_t zoom) {
    TFinerPart part;
    const int32_t margin = std::max(16, (box.Right - box.Left) / 8);
    part.Left = std::clamp(box.Left - margin, 0, view.width() - 1);
    part.Top = std::clamp(box.Top - margin, 0, view.height() - 1);
    const int32_t right = std::clamp(box.Right + margin, part.Left + 1, view.width() - 1);
    const int32_t bottom = std::clamp(box.Bottom + margin, part.Top + 1, view.height() - 1);
    part.Zoom = zoom;
    part.Width = zoom * (right - part.Left);
    part.Height = zoom * (bottom - part.Top);
    part.Pixels.resize(static_cast<size_t>(part.Width) * static_cast<size_t>(part.Height));
    const std::vector<TTap> across = Taps(part.Left, part.Width, zoom, view.width());
    const std::vector<TTap> down = Taps(part.Top, part.Height, zoom, view.height());
    for (int32_t y = 0; y < part.Height; ++y) {
        const TTap row = down[static_cast<size_t>(y)];
        const uint8_t* const upper = view.data(0, row.Before);
        const uint8_t* const lower = view.data(0, row.Before + 1);
        uint8_t* const out = part.Pixels.data() + static_cast<size_t>(y) * part.Width;
        for (int32_t x = 0; x < part.Width; ++x) {
            const TTap column = across[static_cast<size_t>(x)];
            const int32_t a = upper[column.Before] * (256 - column.Weight) +
                              upper[column.Before + 1] * column.Weight;
            const int32_t b = lower[column.Before] * (256 - column.Weight) +
                              lower[column.Before + 1] * column.Weight;
            out[x] = static_cast<uint8_t>((a * (256 - row.Weight) + b * row.Weight + (1 << 15)) >> 16);
        }
    }
    return part;
}

// The bytes the symbol's readings agree on: read again from its part of the
// page resampled on finer grids and binarised in two ways. Past what its
// error correction can repair, zxing 1.4 now and then "repairs" a poor
// symbol into other bytes (a wide symbol at level 3 scanned at 150 dpi, for
// one; a blurred one under one binarisation but not the others); other
// pixels rarely lead it to the same wrong bytes, while a good symbol reads
// the same from most of them. The first reading again settles it when it
// agrees; otherwise all readings vote, and bytes read at least twice and
// more often than any others stand. A neighbour in the margin is told apart
// by where it lies.
std::optional<TSymbolContent> AgreedContent(const ZXing::ImageView& view,
                                            ZXing::DecodeHints hints,
                                            const TFoundSymbol& symbol) {
    const TBox box = BoxOf(symbol);
    std::vector<std::pair<TSymbolContent, int>> votes{{ContentOf(symbol), 1}};
    for (const int32_t zoom : {2, 3, 4}) {
        const TFinerPart part = FinerPart(view, box, zoom);
        const ZXing::ImageView finer(part.Pixels.data(), part.Width, part.Height,
                                     ZXing::ImageFormat::Lum);
        for (const ZXing::Binarizer binarizer :
             {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::FixedThreshold}) {
            hints.setBinarizer(binarizer);
            for (const ZXing::Result& result : ZXing::ReadBarcodes(finer, hints)) {
                if (!result.isValid()) continue;
                double x = 0, y = 0;
                for (size_t corner = 0; corner < 4; ++corner) {
                    x += result.position()[corner].x;
                    y += result.position()[corner].y;
                }
                x = part.Left + x / 4 / zoom;
                y = part.Top + y / 4 / zoom;
                if (x < box.Left || x > box.Right || y < box.Top || y > box.Bottom) continue;
                TSymbolContent content = ContentOf(result);
                const bool firstAgain = votes.size() == 1 && votes[0].second == 1;
                if (firstAgain && content == votes[0].first) return content;
                const auto known =
                    std::ranges::find(votes, content, &std::pair<TSymbolContent, int>::first);
                if (known != votes.end()) {
                    ++known->second;
                } else {
                    votes.emplace_back(std::move(content), 1);
                }
                break; // one vote a reading
            }
        }
    }
    std::ranges::sort(votes, std::greater{}, &std::pair<TSymbolContent, int>::second);
    if (votes[0].second >= 2 && (votes.size() == 1 || votes[0].second > votes[1].second))
        return votes[0].first;
    return std::nullopt;
}

// The symbols whose readings agree, with the bytes they agree on; whole, so
// that their part of the view holds all of them.
std::vector<TFoundSymbol> Confirmed(const ZXing::ImageView& view, const ZXing::DecodeHints& hints,
                                    std::vector<TFoundSymbol> symbols) {
    std::vector<TFoundSymbol> confirmed;
    for (TFoundSymbol& symbol : symbols) {
        if (std::optional<TSymbolContent> content = AgreedContent(view, hints, symbol)) {
            symbol.Bytes = std::move(content->Bytes);
            symbol.EciProtocol = content->EciProtocol;
            confirmed.push_back(std::move(symbol));
        }
    }
    return confirmed;
}

// The symbols in the view, their corners moved by `left` and `top` pixels.
std::vector<TFoundSymbol> Read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints,
                               int32_t left = 0, int32_t top = 0) {
    std::vector<TFoundSymbol> symbols;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        TFoundSymbol symbol;
        TSymbolContent content = ContentOf(result);
        symbol.Bytes = std::move(content.Bytes);
        symbol.EciProtocol = content.EciProtocol;
        for (size_t corner = 0; corner < symbol.Corners.size(); ++corner)
            symbol.Corners[corner] = {result.position()[corner].x + left,
                                      result.position()[corner].y + top};
        if (IsPlausible(symbol)) symbols.push_back(std::move(symbol));
    }
    return symbols;
}

// The page on coarser grids, each a third as fine each way as the one
// before (the mean of 3 x 3 pixels), down to 500 pixels on its longer side,
// as zxing's own smaller copies: a symbol of wide modules reads there, and
// the page itself is not read again.
constexpr int32_t ReductionFactor = 3;
constexpr int32_t SmallestReducedSide = 500;

std::vector<TFoundSymbol> ReadReduced(const ZXing::ImageView& view,
                                      const ZXing::DecodeHints& hints) {
    TGrayPage coarser;
    const ZXing::ImageView* from = &view;
    ZXing::ImageView current = view;
    int32_t scale = 1;
    for (;;) {
        const int32_t width = from->width() / ReductionFactor;
        const int32_t height = from->height() / ReductionFactor;
        if (std::max(width, height) < SmallestReducedSide || std::min(width, height) < 1) return {};
        TGrayPage reduced{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < ReductionFactor; ++dy) {
                    const uint8_t* const row =
                        from->data(x * ReductionFactor, y * ReductionFactor + dy);
                    for (int32_t dx = 0; dx < ReductionFactor; ++dx)
                        sum += row[dx];
                }
                reduced.Pixels[static_cast<size_t>(y) * width + x] =
                    static_cast<uint8_t>((sum + ReductionFactor * ReductionFactor / 2) /
                                         (ReductionFactor * ReductionFactor));
            }
        coarser = std::move(reduced);
        current = ZXing::ImageView(coarser.Pixels.data(), coarser.Width, coarser.Height,
                                   ZXing::ImageFormat::Lum);
        from = &current;
        scale *= ReductionFactor;
        std::vector<TFoundSymbol> symbols = Read(current, hints);
        if (!symbols.empty()) {
            for (TFoundSymbol& symbol : symbols)
                for (TPoint& corner : symbol.Corners)
                    corner = {corner.X * scale + scale / 2, corner.Y * scale + scale / 2};
            return symbols;
        }
    }
}

// Blurred, the modules of a symbol printed small fade into the local average
// that zxing thresholds against; a fixed mid-grey still tells them apart.
std::vector<TFoundSymbol> ReadAtMidGrey(const ZXing::ImageView& view, ZXing::DecodeHints hints) {
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    return Read(view, hints);
}

// On a full page zxing 1.4 misses some symbols that lie below much text
// (about one document page in 25 here), which it reads in a band of the page
// without the text. A page that gave nothing is read again in overlapping
// bands, each symbol kept once.
constexpr int32_t BandHeight = 1000;
constexpr int32_t BandStep = 500;

std::vector<TFoundSymbol> ReadInBands(const ZXing::ImageView& view,
                                      const ZXing::DecodeHints& hints) {
    std::vector<TFoundSymbol> symbols;
    for (int32_t top = 0; top + BandStep < view.height(); top += BandStep) {
        const int32_t height = std::min(BandHeight, view.height() - top);
        for (TFoundSymbol& found :
             Read(view.cropped(0, top, view.width(), height), hints, 0, top)) {
            const bool known =
                std::any_of(symbols.begin(), symbols.end(), [&](const TFoundSymbol& s) {
                    return s.Bytes == found.Bytes && Overlap(BoxOf(s), BoxOf(found));
                });
            if (!known) symbols.push_back(std::move(found));
        }
    }
    return symbols;
}

// zxing scans the page a band of rows at a time and resumes below the
// symbols it found in a band, so a symbol that starts beside a higher one
// is found from there down: its corners cut off its top. Read again in its
// own columns, down from the top of the page, it shows whole.
void RestoreCutTops(const ZXing::ImageView& view, const ZXing::DecodeHints& hints,
                    std::vector<TFoundSymbol>& symbols) {
    for (TFoundSymbol& symbol : symbols) {
        const TBox box = BoxOf(symbol);
        // Room for the quiet zone, which the corners leave out.
        const int32_t margin = std::max(8, (box.Right - box.Left) / 16);
        const int32_t left = std::max(0, box.Left - margin);
        const ZXing::ImageView columns =
            view.cropped(left, 0, box.Right - box.Left + 2 * margin, box.Bottom + margin);
        for (const TFoundSymbol& alone : Read(columns, hints, left)) {
            const TBox whole = BoxOf(alone);
            if (alone.Bytes == symbol.Bytes && Overlap(whole, box) && whole.Top < box.Top)
                symbol.Corners = alone.Corners;
        }
    }
}

// A symbol turned too far for the reader, read again from the band of the
// page that holds it, turned back.
std::vector<TFoundSymbol> ReadDeskewed(const TGrayPage& page, const ZXing::DecodeHints& hints) {
    const std::optional<TDeskew> deskew = FindSkewedSymbol(page);
    if (!deskew) return {};
    const TGrayPage band = DeskewedBand(page, *deskew);
    const ZXing::ImageView view(band.Pixels.data(), band.Width, band.Height,
                                ZXing::ImageFormat::Lum);
    std::vector<TFoundSymbol> found = Read(view, hints);
    if (found.empty()) found = ReadAtMidGrey(view, hints);
    std::vector<TFoundSymbol> symbols = Confirmed(view, hints, std::move(found));
    for (TFoundSymbol& symbol : symbols)
        for (TPoint& corner : symbol.Corners)
            corner = PagePoint(*deskew, corner);
    return symbols;
}

} // namespace

std::vector<TFoundSymbol> FindSymbols(const TGrayPage& page) {
    if (page.Width < 0 || page.Height < 0 ||
        page.Pixels.size() != static_cast<size_t>(page.Width) * static_cast<size_t>(page.Height))
        throw Exception("The page's pixels do not match its size");
    if (page.Pixels.empty()) return {};
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(page.Pixels.data(), page.Width, page.Height,
                                ZXing::ImageFormat::Lum);
    // The page as it is first, thresholded at a fixed mid-grey: on a scan's
    // white paper that tells modules apart at a third of the cost of zxing's
    // local averages, and every symbol it finds is confirmed below by
    // readings that average locally. Then the local averages, then the
    // smaller copies of the page, which help only where a symbol's modules
    // are many pixels wide.
    ZXing::DecodeHints asItIs = hints;
    asItIs.setTryDownscale(false);
    asItIs.setBinarizer(ZXing::Binarizer::FixedThreshold);
    std::vector<TFoundSymbol> symbols = Read(view, asItIs);
    asItIs.setBinarizer(hints.binarizer());
    if (symbols.empty()) symbols = Read(view, asItIs);
    if (symbols.empty()) symbols = ReadReduced(view, asItIs);
    if (symbols.empty() && page.Height > BandHeight) symbols = ReadInBands(view, hints);
    if (symbols.empty()) symbols = ReadAtMidGrey(view, hints);
    if (symbols.size() > 1) RestoreCutTops(view, hints, symbols);
    symbols = Confirmed(view, hints, std::move(symbols));
    if (symbols.empty()) symbols = ReadDeskewed(page, hints);
    symbols = EachSymbolOnce(std::move(symbols));
    SortInReadingOrder(symbols);
    return symbols;
}

std::vector<TFoundSymbol> EachSymbolOnce(std::vector<TFoundSymbol> symbols) {
    std::vector<TFoundSymbol> kept;
    for (TFoundSymbol& symbol : symbols) {
        const bool known = std::ranges::any_of(kept, [&](const TFoundSymbol& k) {
            return ContentOf(k) == ContentOf(symbol) && Overlap(BoxOf(k), BoxOf(symbol));
        });
        if (!known) kept.push_back(std::move(symbol));
    }
    return kept;
}
