/*
 * Cuts the page around a symbol's corners and turns the grey cut into RGB so that a red outline
 * can be painted on it. The thumbnail is shrunk into ThumbnailBounds only when it is larger.
 */
#include "symbol_thumbnail.h"

#include "symbol_cut.h"

#include <QPainter>
#include <QPolygonF>

namespace {

const QColor OutlineColour(220, 30, 30);

} // namespace

QImage SymbolThumbnail(const TGrayPage& page, const std::array<TPoint, 4>& corners) {
    const TSymbolCut cut = CutAroundSymbol(page, corners);
    if (cut.Picture.Pixels.empty()) return {};

    // Bytes per line equal the width. convertToFormat returns a copy that owns its pixels, so the
    // thumbnail outlives cut.
    QImage thumbnail = QImage(cut.Picture.Pixels.data(), cut.Picture.Width, cut.Picture.Height,
                              cut.Picture.Width, QImage::Format_Grayscale8)
                           .convertToFormat(QImage::Format_RGB32);
    if (thumbnail.width() > ThumbnailBounds.width() ||
        thumbnail.height() > ThumbnailBounds.height())
        thumbnail =
            thumbnail.scaled(ThumbnailBounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // One factor serves both axes because the aspect ratio is kept. For a 720-wide cut shrunk to
    // 360, corner (100,40) lands at (50.25,20.25), the +0.5 centring the outline on each pixel.
    const double scale = static_cast<double>(thumbnail.width()) / cut.Picture.Width;
    QPolygonF outline;
    for (const TPoint& corner : cut.Corners)
        outline << QPointF((corner.X + 0.5) * scale, (corner.Y + 0.5) * scale);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OutlineColour, 2));
    painter.drawPolygon(outline);
    return thumbnail;
}
