// A printed page as a scanner delivers it: sampled by the sensor, blurred by
// optics and toner, noisy, and written as PNG or JPEG. Shared by the tests
// that hand trelvanic-cli scan the pages it has to read.
#pragma once

#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trelvanic::test {

struct ScanCondition {
    const char* Name;
    bool Blur = false;
    double Noise = 0; // standard deviation in grey levels
    double Turn = 0;  // degrees; each test chooses the direction
    bool Jpeg = false;
    // Whether every page must read at 200 dpi and above, or its rate is only logged.
    bool Required = true;
};

// Noise of 8 grey levels is a cheap office scanner's paper white; 1.5
// degrees is the skew a feeder usually stays within. Together with blur and
// JPEG they leave the reader a thin margin at 200 dpi: with twice the noise,
// or a 2 degree skew, some pages there give nothing.
inline const ScanCondition ScanConditions[] = {
    {"clean"},
    {"blur", true},
    {"noise", false, 8},
    {"turned", false, 0, 1.5},
    {"jpeg", false, 0, 0, true},
    {"all", true, 8, 1.5, true},
    // A feeder can skew a sheet this much, but rows two modules high leave the
    // reader too little of each row to follow it: logged until it copes.
    {"turned3", false, 0, 3, false, false},
};

inline const ScanCondition& ScanConditionNamed(std::string_view name) {
    for (const ScanCondition& condition : ScanConditions)
        if (name == condition.Name) return condition;
    ADD_FAILURE() << "no scan condition " << name;
    return ScanConditions[0];
}

// Resamples to `scale` output pixels per input pixel, each output pixel the
// mean of the area it covers: what a scanner's sensor does, so a module that
// falls across two pixels greys both instead of widening one.
inline QImage AreaResample(const QImage& gray, double scale) {
    const auto weights = [scale](int from, int to) {
        // For each output pixel: (first input pixel, weights of the inputs it covers).
        std::vector<std::pair<int, std::vector<double>>> table(static_cast<size_t>(to));
        for (int out = 0; out < to; ++out) {
            const double begin = out / scale, end = (out + 1) / scale;
            auto& [first, w] = table[static_cast<size_t>(out)];
            first = static_cast<int>(std::floor(begin));
            for (int in = first; in < from && in < end; ++in)
                w.push_back((std::min(end, in + 1.0) - std::max(begin, double(in))) * scale);
        }
        return table;
    };
    const int width = static_cast<int>(std::lround(gray.width() * scale));
    const int height = static_cast<int>(std::lround(gray.height() * scale));
    const auto across = weights(gray.width(), width);
    const auto down = weights(gray.height(), height);
    std::vector<double> rows(static_cast<size_t>(width) * static_cast<size_t>(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            const auto& [first, w] = across[static_cast<size_t>(x)];
            for (size_t i = 0; i < w.size(); ++i)
                sum += w[i] * gray.constScanLine(y)[first + static_cast<int>(i)];
            rows[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                sum;
        }
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            const auto& [first, w] = down[static_cast<size_t>(y)];
            for (size_t i = 0; i < w.size(); ++i)
                sum += w[i] * rows[static_cast<size_t>(first + static_cast<int>(i)) *
                                       static_cast<size_t>(width) +
                                   static_cast<size_t>(x)];
            out.scanLine(y)[x] = static_cast<uchar>(std::clamp(std::lround(sum), 0L, 255L));
        }
    return out;
}

// A separable Gaussian over `area` only: outside it the page is white, which
// a blur leaves white. Beyond the page's border its edge pixels repeat.
// Plain pointers and index tables: in the sanitizer's debug build a call a
// tap would take minutes over a page at 600 dpi.
inline void GaussianBlur(QImage& page, QRect area, double sigma) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
    for (double& k : kernel)
        k /= total;
    area = area.adjusted(-radius, -radius, radius, radius).intersected(page.rect());
    if (area.isEmpty()) return;
    const int taps = 2 * radius + 1;
    const double* const weights = kernel.data();
    // clamped[n + radius] = n held to 0..size-1
    const auto clampedTable = [radius](int size) {
        std::vector<int> table(static_cast<size_t>(size + 2 * radius));
        for (int n = -radius; n < size + radius; ++n)
            table[static_cast<size_t>(n + radius)] = std::clamp(n, 0, size - 1);
        return table;
    };
    const std::vector<int> across = clampedTable(page.width()), down = clampedTable(page.height());
    const auto store = [](double sum) {
        return static_cast<uchar>(std::clamp(std::lround(sum), 0L, 255L));
    };

    QImage source = page.copy();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* const in = source.constScanLine(y);
        uchar* const out = page.scanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const int* const from = across.data() + x; // the taps of x - radius .. x + radius
            double sum = 0;
            for (int i = 0; i < taps; ++i)
                sum += weights[i] * in[from[i]];
            out[x] = store(sum);
        }
    }

    source = page.copy();
    const int left = area.left(), width = area.width();
    std::vector<double> sums(static_cast<size_t>(width));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        double* const sum = sums.data();
        for (int i = 0; i < taps; ++i) { // tap by tap, each pixel summed in the same order
            const uchar* const in = source.constScanLine(down[static_cast<size_t>(y + i)]) + left;
            const double weight = weights[i];
            for (int x = 0; x < width; ++x)
                sum[x] += weight * in[x];
        }
        uchar* const out = page.scanLine(y) + left;
        for (int x = 0; x < width; ++x)
            out[x] = store(sum[x]);
    }
}

// Sensor noise over the whole page, seeded so a failure repeats. Drawn from a
// table of normal samples: a draw per pixel would take seconds a page.
inline void AddNoise(QImage& page, double sigma, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0, sigma);
    std::vector<int> samples(1 << 16);
    for (int& sample : samples)
        sample = static_cast<int>(std::lround(normal(random)));
    const int* const table = samples.data();
    uint32_t state = seed * 2654435761u + 1; // xorshift32, never zero
    for (int y = 0; y < page.height(); ++y) {
        uchar* const line = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int value = line[x] + table[state >> 16];
            line[x] = static_cast<uchar>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
}

// The smallest rectangle holding every pixel that is not white; empty on a
// blank page. Blurring only there spares most of a page's area.
inline QRect InkBounds(const QImage& page) {
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        int x = 0;
        while (x < page.width() && line[x] == 255)
            ++x;
        if (x == page.width()) continue;
        int last = page.width() - 1;
        while (line[last] == 255)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A grey page, already placed and turned as the sheet lay on the glass,
// scanned at `dpi` under `condition`: blurred about a tenth of a millimetre
// (optics and toner spread, whatever the dpi), noisy, and written to `path`
// plus ".png", or ".jpg" at quality 75. Returns the file written.
inline std::string WriteScan(QImage page, int dpi, const ScanCondition& condition, unsigned seed,
                             const QString& path) {
    if (condition.Blur) {
        if (const QRect ink = InkBounds(page); !ink.isEmpty())
            GaussianBlur(page, ink, 0.4 * dpi / 96.0);
    }
    if (condition.Noise > 0) AddNoise(page, condition.Noise, seed);
    QImageWriter writer(path + (condition.Jpeg ? ".jpg" : ".png"));
    // PNG: the fastest compression, noise does not compress anyway.
    writer.setQuality(condition.Jpeg ? 75 : 100);
    EXPECT_TRUE(writer.write(page)) << writer.errorString().toStdString();
    return writer.fileName().toStdString();
}

} // namespace trelvanic::test
