// The symbol on Qt's side: the document core's raster as a 1-bit QImage, and
// the modules painted scaled by whole pixels, with no smoothing.
#pragma once

#include "symbol_modules.h"
#include "symbol_raster.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// Colour index 0 is white and 1 is black, so a raster line is a scan line
// as it stands. Null when Qt cannot hold the picture.
QImage MonoBitmap(const TMonoRaster& raster);
// The raster of such a bitmap, for reading back what is handed out.
TMonoRaster RasterOfMonoBitmap(const QImage& bitmap);

// Paints the symbol's set modules, each dotSize pixels wide and lineHeight x
// dotSize high, with its top-left corner at origin; only what falls inside
// clip is drawn.
void DrawSymbolBitmap(QPainter& painter, const TSymbolModules& symbol, QPoint origin, int dotSize,
                      int lineHeight, const QRect& clip);
