/*
 * Builds window fonts at a fixed pixel size. TwoLineFont steps the size down until two laid-out
 * lines of a mixed Chinese and Latin sample fit the given height.
 */
#include "window_font.h"

#include <QFontDatabase>
#include <QTextLayout>

QFont WindowFont(int pixelSize) {
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed)
                     ? QFont(designed)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    return font;
}

namespace {

// A line of mixed Chinese and Latin text as a text edit lays it out.
qreal MixedLineHeight(const QFont& font) {
    // The sample holds both scripts, so the measured height includes the taller fallback Chinese
    // face.
    QTextLayout layout(QStringLiteral("汉字 Ag"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.height();
}

} // namespace

QFont TwoLineFont(int pixelSize, int height) {
    constexpr int smallest = 8;
    // For example, with pixelSize 13 it tries 13, 12 and so on down to 9. Size 8 is returned
    // without a check, even when pixelSize is 8 or less.
    for (int size = pixelSize; size > smallest; --size) {
        const QFont font = WindowFont(size);
        if (2 * MixedLineHeight(font) <= height) return font;
    }
    return WindowFont(smallest);
}
