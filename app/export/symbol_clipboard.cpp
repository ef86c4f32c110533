/*
 * On Windows, the bitmap is read back into a raster and handed, with the metafile and SVG bytes,
 * to the native clipboard code; elsewhere Qt's clipboard takes the mime data.
 */
#include "symbol_clipboard.h"

#ifdef Q_OS_WIN
#include "document_server.h"
#include "symbol_bitmap.h"
#include "windows_clipboard.h"

#include <QImage>
#else
#include <QClipboard>
#include <QGuiApplication>
#endif

void PutSymbolOnClipboard(std::unique_ptr<QMimeData> symbol) {
#ifdef Q_OS_WIN
    PutOnWindowsClipboard(RasterOfMonoBitmap(qvariant_cast<QImage>(symbol->imageData())),
                          symbol->data(QString::fromLatin1(MetafileMimeType)).toStdString(),
                          symbol->data(QStringLiteral("image/svg+xml")).toStdString());
#else
    // QClipboard::setMimeData takes ownership, so the pointer is released to it.
    QGuiApplication::clipboard()->setMimeData(symbol.release());
#endif
}
