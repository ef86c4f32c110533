#include "symbol_thumbnail.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cstring>

namespace {

const QColor OutlineColour(220, 30, 30);

QRect BoxAround(const std::array<TPoint, 4>& corners) {
    const auto [left, right] =
        std::minmax({corners[0].X, corners[1].X, corners[2].X, corners[3].X});
    const auto [top, bottom] =
        std::minmax({corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y});
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage CutOf(const TGrayPage& page, const QRect& cut) {
    QImage image(cut.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < cut.height(); ++y)
        std::memcpy(image.scanLine(y),
                    page.Pixels.data() + static_cast<size_t>(cut.top() + y) * page.Width +
                        cut.left(),
                    static_cast<size_t>(cut.width()));
    return image;
}

} // namespace

QImage SymbolThumbnail(const TGrayPage& page, const std::array<TPoint, 4>& corners) {
    const QRect pageRect(0, 0, page.Width, page.Height);
    const QRect symbol = BoxAround(corners);
    const int margin = std::max(4, std::min(symbol.width(), symbol.height()) / 4);
    const QRect cut = symbol.adjusted(-margin, -margin, margin, margin).intersected(pageRect);
    if (cut.isEmpty()) return {};

    QImage thumbnail = CutOf(page, cut).convertToFormat(QImage::Format_RGB32);
    if (thumbnail.width() > ThumbnailBounds.width() ||
        thumbnail.height() > ThumbnailBounds.height())
        thumbnail =
            thumbnail.scaled(ThumbnailBounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    const double scale = static_cast<double>(thumbnail.width()) / cut.width();
    QPolygonF outline;
    for (const TPoint& corner : corners)
        outline << QPointF((corner.X - cut.left() + 0.5) * scale,
                           (corner.Y - cut.top() + 0.5) * scale);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OutlineColour, 2));
    painter.drawPolygon(outline);
    return thumbnail;
}
