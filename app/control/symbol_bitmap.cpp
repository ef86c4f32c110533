/*
 * Converts between the core's packed 1-bit TMonoRaster and a Format_Mono QImage, one line at a
 * time and in both directions, and paints the modules as black rectangles, one per run of set
 * modules.
 */
#include "symbol_bitmap.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

QImage MonoBitmap(const TMonoRaster& raster) {
    // An empty raster gives a null image rather than a 0-pixel allocation.
    if (raster.Empty()) return QImage();
    QImage bitmap(raster.Width, raster.Height, QImage::Format_Mono);
    if (bitmap.isNull()) return bitmap;
    bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < raster.Height; ++y)
        std::memcpy(bitmap.scanLine(y), raster.Line(y), static_cast<size_t>(raster.BytesPerLine));
    return bitmap;
}

TMonoRaster RasterOfMonoBitmap(const QImage& bitmap) {
    TMonoRaster raster;
    if (bitmap.isNull()) return raster;
    // Any other format or colour table becomes MonoBitmap's own.
    const QImage mono = bitmap.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)});
    raster.Width = mono.width();
    raster.Height = mono.height();
    // The raster packs each line into ceil(width / 8) bytes, for example 3 for width 21, rather
    // than Qt's 4-byte stride, so only those bytes are copied.
    raster.BytesPerLine = (raster.Width + 7) / 8;
    raster.Bits.resize(static_cast<size_t>(raster.BytesPerLine) * raster.Height);
    for (int y = 0; y < raster.Height; ++y)
        std::memcpy(raster.Bits.data() + static_cast<size_t>(y) * raster.BytesPerLine,
                    mono.constScanLine(y), static_cast<size_t>(raster.BytesPerLine));
    // The bits behind the last pixel are clear in a raster.
    if (raster.Width % 8 != 0)
        for (int y = 0; y < raster.Height; ++y)
            raster.Bits[static_cast<size_t>(y + 1) * raster.BytesPerLine - 1] &=
                static_cast<uint8_t>(0xFF00u >> (raster.Width % 8));
    return raster;
}

void DrawSymbolBitmap(QPainter& painter, const TSymbolModules& symbol, QPoint origin, int dotSize,
                      int lineHeight, const QRect& clip) {
    // Positions are computed in 64 bits so that large symbols at large scales cannot overflow int
    // before clipping.
    const qint64 moduleHeight = qint64{lineHeight} * dotSize;
    for (int y = 0; y < symbol.Rows; ++y) {
        const qint64 top = std::max<qint64>(origin.y() + y * moduleHeight, clip.top());
        const qint64 bottom =
            std::min<qint64>(origin.y() + (y + 1) * moduleHeight, qint64{clip.bottom()} + 1);
        if (top >= bottom) continue;
        // Each run of set modules is filled as one rectangle, clipped the same way as the row.
        ForEachSetRun(symbol, y, [&](int start, int end) {
            const qint64 left = std::max<qint64>(origin.x() + start * qint64{dotSize}, clip.left());
            const qint64 right =
                std::min<qint64>(origin.x() + end * qint64{dotSize}, qint64{clip.right()} + 1);
            if (left >= right) return;
            painter.fillRect(QRect(static_cast<int>(left), static_cast<int>(top),
                                   static_cast<int>(right - left), static_cast<int>(bottom - top)),
                             Qt::black);
        });
    }
}
