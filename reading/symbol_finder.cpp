#include "symbol_finder.h"

#include "exception.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdlib>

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

// The symbols in the view, their corners moved by `left` and `top` pixels.
std::vector<TFoundSymbol> Read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints,
                               int32_t left = 0, int32_t top = 0) {
    std::vector<TFoundSymbol> symbols;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        TFoundSymbol symbol;
        symbol.Bytes.assign(result.bytes().begin(), result.bytes().end());
        for (size_t corner = 0; corner < symbol.Corners.size(); ++corner)
            symbol.Corners[corner] = {result.position()[corner].x + left,
                                      result.position()[corner].y + top};
        if (IsPlausible(symbol)) symbols.push_back(std::move(symbol));
    }
    return symbols;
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
    std::vector<TFoundSymbol> symbols = Read(view, hints);
    if (symbols.empty() && page.Height > BandHeight) symbols = ReadInBands(view, hints);
    if (symbols.size() > 1) RestoreCutTops(view, hints, symbols);
    SortInReadingOrder(symbols);
    return symbols;
}
