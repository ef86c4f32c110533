// Draws the enhanced metafiles that Trelvanic writes, independently of its
// writer: the header, stock brush and pen selection, filled poly-polygons
// and the end record. Any other record, or a malformed one, gives a null
// image, so that a test notices a metafile it does not expect.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>

namespace trelvanic::test {

// The metafile's frame, in hundredths of a millimetre.
struct EmfFrame {
    qint64 Width = 0;
    qint64 Height = 0;
};

inline uint32_t EmfU32(const QByteArray& bytes, qsizetype at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

inline EmfFrame EmfFrameOfBytes(const QByteArray& emf) {
    if (emf.size() < 88) return {};
    const auto i32 = [&emf](qsizetype at) { return static_cast<int32_t>(EmfU32(emf, at)); };
    return {qint64{i32(32)} - i32(24) + 1, qint64{i32(36)} - i32(28) + 1};
}

// The metafile at `pixelsPerMillimetre`, on white; every edge rounded to
// the nearest pixel, as a printer places it.
inline QImage RenderEmf(const QByteArray& emf, double pixelsPerMillimetre) {
    const EmfFrame frame = EmfFrameOfBytes(emf);
    if (frame.Width <= 0 || EmfU32(emf, 0) != 1 || EmfU32(emf, 40) != 0x464D4520) return {};
    // Device units must be the frame's hundredths of a millimetre.
    const auto i32 = [&emf](qsizetype at) { return static_cast<int32_t>(EmfU32(emf, at)); };
    if (qint64{i32(72)} != qint64{i32(80)} * 100 || qint64{i32(76)} != qint64{i32(84)} * 100)
        return {};
    const double scale = pixelsPerMillimetre / 100;
    const auto px = [scale](int32_t units) { return static_cast<int>(std::lround(units * scale)); };
    QImage image(px(static_cast<int32_t>(frame.Width)), px(static_cast<int32_t>(frame.Height)),
                 QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QColor brush = Qt::white;
    bool nullPen = false;
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        const uint32_t type = EmfU32(emf, at);
        const uint32_t size = EmfU32(emf, at + 4);
        if (size < 8 || size % 4 != 0 || at + size > emf.size()) return {};
        switch (type) {
        case 1: // header
            break;
        case 37: { // select object: stock brushes and the null pen only
            const uint32_t object = EmfU32(emf, at + 8);
            if (object == 0x80000000) brush = Qt::white;
            else if (object == 0x80000004) brush = Qt::black;
            else if (object == 0x80000008) nullPen = true;
            else return {};
            break;
        }
        case 8:    // poly-polygon, 32-bit points
        case 91: { // poly-polygon, 16-bit points; every polygon a rectangle
            if (!nullPen) return {};
            const int pointSize = type == 8 ? 8 : 4;
            const auto coordinate = [&](qsizetype at16or32) {
                if (pointSize == 8) return i32(at16or32);
                return static_cast<int32_t>(static_cast<int16_t>(
                    static_cast<uint8_t>(emf[at16or32]) | static_cast<uint8_t>(emf[at16or32 + 1]) << 8));
            };
            const uint32_t polygons = EmfU32(emf, at + 24);
            const uint32_t points = EmfU32(emf, at + 28);
            if (points != polygons * 4 || size != 32 + polygons * 4 + points * pointSize) return {};
            const qsizetype first = at + 32 + polygons * 4;
            const int c = pointSize / 2; // one coordinate's bytes
            for (uint32_t p = 0; p < polygons; ++p) {
                if (EmfU32(emf, at + 32 + p * 4) != 4) return {};
                const qsizetype corner = first + p * 4 * pointSize;
                const int32_t left = coordinate(corner), top = coordinate(corner + c);
                const int32_t right = coordinate(corner + 4 * c), bottom = coordinate(corner + 5 * c);
                if (coordinate(corner + 2 * c) != right || coordinate(corner + 3 * c) != top ||
                    coordinate(corner + 6 * c) != left || coordinate(corner + 7 * c) != bottom)
                    return {};
                painter.fillRect(QRect(QPoint(px(left), px(top)),
                                       QPoint(px(right) - 1, px(bottom) - 1)),
                                 brush);
            }
            break;
        }
        case 14: // end of file
            if (at + size != emf.size()) return {};
            return image;
        default:
            return {};
        }
        at += size;
    }
    return {};
}

} // namespace trelvanic::test
