#include "skew_correction.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// A start pattern's bars and spaces in modules: 8 1 1 1 1 1 1 3.
constexpr int StartPattern[] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int StartModules = 17;
constexpr uint8_t Threshold = 128;
// Every second row is enough to see a symbol's rows, which are two modules
// of at least two pixels high.
constexpr int32_t RowStep = 2;
// Turns looked for, as the slope of the left edge: up to about 4 degrees.
constexpr double MaxSlope = 0.07;
constexpr double SlopeStep = 0.0025;
// Less than this is upright enough for the reader already (at its own grid).
constexpr double MinSlope = 0.004;
constexpr size_t MinPatterns = 8;

struct TPattern {
    double X; // left edge of the start pattern
    double Y;
    double Module;
};

// The start patterns on one row of the page.
void FindPatternsInRow(const TGrayPage& page, int32_t y, std::vector<TPattern>& patterns) {
    const uint8_t* row = page.Pixels.data() + static_cast<size_t>(y) * page.Width;
    // Runs of dark and light, starting with the first dark one.
    std::vector<int32_t> starts, lengths;
    int32_t x = 0;
    while (x < page.Width && row[x] >= Threshold)
        ++x;
    while (x < page.Width) {
        const bool dark = row[x] < Threshold;
        const int32_t start = x;
        while (x < page.Width && (row[x] < Threshold) == dark)
            ++x;
        starts.push_back(start);
        lengths.push_back(x - start);
    }
    // Dark runs are at even indices.
    for (size_t i = 0; i + std::size(StartPattern) <= lengths.size(); i += 2) {
        int32_t total = 0;
        for (size_t k = 0; k < std::size(StartPattern); ++k)
            total += lengths[i + k];
        const double module = static_cast<double>(total) / StartModules;
        if (module < 1.2) continue;
        bool fits = true;
        for (size_t k = 0; k < std::size(StartPattern) && fits; ++k)
            fits = std::abs(lengths[i + k] - StartPattern[k] * module) <= 0.7 * module + 0.5;
        // The quiet zone before it.
        if (fits && i > 0) fits = lengths[i - 1] >= 2 * module;
        if (fits) patterns.push_back({static_cast<double>(starts[i]), static_cast<double>(y), module});
    }
}

} // namespace

std::optional<TDeskew> FindSkewedSymbol(const TGrayPage& page) {
    std::vector<TPattern> patterns;
    for (int32_t y = 0; y < page.Height; y += RowStep)
        FindPatternsInRow(page, y, patterns);
    if (patterns.size() < MinPatterns) return std::nullopt;

    // The slope and offset that most patterns lie on (x = offset + slope y),
    // counted in bins two modules wide.
    double module = 0;
    for (const TPattern& p : patterns)
        module += p.Module;
    module /= static_cast<double>(patterns.size());
    size_t bestCount = 0;
    double bestSlope = 0, bestOffset = 0;
    for (double slope = -MaxSlope; slope <= MaxSlope; slope += SlopeStep) {
        std::map<long, size_t> bins;
        for (const TPattern& p : patterns) {
            const long bin = std::lround((p.X - slope * p.Y) / (2 * module));
            const size_t count = ++bins[bin];
            if (count > bestCount) {
                bestCount = count;
                bestSlope = slope;
                bestOffset = static_cast<double>(bin) * 2 * module;
            }
        }
    }
    if (bestCount < MinPatterns) return std::nullopt;

    // A least-squares line through the patterns near the best one.
    std::vector<TPattern> line;
    for (const TPattern& p : patterns)
        if (std::abs(p.X - bestSlope * p.Y - bestOffset) <= 2 * module) line.push_back(p);
    double meanX = 0, meanY = 0;
    for (const TPattern& p : line) {
        meanX += p.X;
        meanY += p.Y;
    }
    meanX /= static_cast<double>(line.size());
    meanY /= static_cast<double>(line.size());
    double sxy = 0, syy = 0;
    for (const TPattern& p : line) {
        sxy += (p.X - meanX) * (p.Y - meanY);
        syy += (p.Y - meanY) * (p.Y - meanY);
    }
    if (syy <= 0) return std::nullopt;
    const double slope = sxy / syy;
    if (std::abs(slope) < MinSlope || std::abs(slope) > MaxSlope) return std::nullopt;

    const auto [low, high] = std::minmax_element(
        line.begin(), line.end(), [](const TPattern& a, const TPattern& b) { return a.Y < b.Y; });
    // Its rows drift by the slope across the page's width.
    const double margin = std::abs(slope) * page.Width + 8 * module;
    TDeskew deskew;
    const double norm = std::sqrt(1 + slope * slope);
    deskew.Sin = slope / norm;
    deskew.Cos = 1 / norm;
    deskew.CenterX = meanX;
    deskew.CenterY = meanY;
    deskew.Top = std::max<int32_t>(0, static_cast<int32_t>(low->Y - margin));
    deskew.Bottom = std::min<int32_t>(page.Height, static_cast<int32_t>(high->Y + margin) + 1);
    return deskew;
}

TGrayPage DeskewedBand(const TGrayPage& page, const TDeskew& deskew) {
    TGrayPage band;
    band.Width = page.Width;
    band.Height = deskew.Bottom - deskew.Top;
    band.Pixels.assign(static_cast<size_t>(band.Width) * static_cast<size_t>(band.Height), 255);
    for (int32_t y = 0; y < band.Height; ++y) {
        uint8_t* out = band.Pixels.data() + static_cast<size_t>(y) * band.Width;
        for (int32_t x = 0; x < band.Width; ++x) {
            const double dx = x - deskew.CenterX;
            const double dy = y + deskew.Top - deskew.CenterY;
            const double sx = deskew.CenterX + dx * deskew.Cos + dy * deskew.Sin;
            const double sy = deskew.CenterY - dx * deskew.Sin + dy * deskew.Cos;
            const auto x0 = static_cast<int32_t>(std::floor(sx));
            const auto y0 = static_cast<int32_t>(std::floor(sy));
            if (x0 < 0 || y0 < 0 || x0 + 1 >= page.Width || y0 + 1 >= page.Height) continue;
            const double fx = sx - x0, fy = sy - y0;
            const uint8_t* p = page.Pixels.data() + static_cast<size_t>(y0) * page.Width + x0;
            const double top = p[0] + (p[1] - p[0]) * fx;
            const double bottom = p[page.Width] + (p[page.Width + 1] - p[page.Width]) * fx;
            out[x] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
        }
    }
    return band;
}

TPoint PagePoint(const TDeskew& deskew, TPoint bandPoint) {
    const double dx = bandPoint.X - deskew.CenterX;
    const double dy = bandPoint.Y + deskew.Top - deskew.CenterY;
    return {static_cast<int32_t>(std::lround(deskew.CenterX + dx * deskew.Cos + dy * deskew.Sin)),
            static_cast<int32_t>(std::lround(deskew.CenterY - dx * deskew.Sin + dy * deskew.Cos))};
}
