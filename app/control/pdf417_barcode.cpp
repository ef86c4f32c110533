/*
 * A widget that keeps its text as lines in a TStringList whose change handler re-encodes it, so
 * text changes and encoding settings (error level, options, fixed columns or rows) all go through
 * Regenerate, while dot size, line height and AutoSize only repaint. Regenerate joins the lines
 * with CRLF, encodes them with the request built from the current settings, keeps the modules plus
 * a one-pixel-per-module bitmap, and emits Regenerated. Painting and GetExportBitmap both scale
 * the kept modules by DotSize and LineHeight. BytesThatFit probes the same encoder with the same
 * request.
 */
#include "pdf417_barcode.h"

#include "exception.h"
#include "symbol_bitmap.h"
#include "symbol_raster.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int DefaultLineHeight = 3;
constexpr int MaxLineHeight = 10;

// Lines are separated by CRLF with none after the last: "A" and "B" give the 4 bytes "A\r\nB", and
// an empty list gives an empty text.
QByteArray JoinLines(const TStringList& lines) {
    QByteArray text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines.Strings(i);
    }
    return text;
}

// The export bitmap and the symbol bitmap are the modules without a margin.
TPictureLayout ScaledLayout(int dotSize, int lineHeight) {
    return {dotSize, lineHeight, 0};
}

// Both fixed options give the rectangle flag, either one alone gives its own flag, and neither
// gives 0, so no fixed-shape flag is sent.
uint32_t ShapeFlags(TPDF417Options options) {
    const bool columns = options.Contains(poFixedColumn);
    const bool rows = options.Contains(poFixedRow);
    if (columns && rows) return efFixedRectangle;
    if (columns) return efFixedColumns;
    if (rows) return efFixedRows;
    return 0;
}

} // namespace

TPDF417Barcode::TPDF417Barcode(QWidget* owner) : QWidget(owner) {
    // Paint covers the whole client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FLines.Add("PDF417 BARCODE");
    // Bound after the first line so that the constructor encodes only once.
    FLines.SetOnChange([this] { Regenerate(); });
    Regenerate();
}

void TPDF417Barcode::SetLines(const TStringList& lines) {
    FLines.Assign(lines);
}

void TPDF417Barcode::SetErrorLevel(int value) {
    // Values such as 9 or -1 become 0, and the text is encoded again even when the level is
    // unchanged.
    FErrorLevel = value >= 0 && value <= PDF417MaxErrorLevelValue ? value : 0;
    Regenerate();
}

void TPDF417Barcode::SetAutoSize(bool value) {
    FAutoSize = value;
    // Turning AutoSize off only stops later resizing; the control keeps the size it last had.
    if (value) update();
}

void TPDF417Barcode::SetOptions(TPDF417Options value) {
    FOptions = value;
    Regenerate();
}

void TPDF417Barcode::SetFixedColumn(int value) {
    FFixedColumn = std::max(value, 0);
    // A column count set while poFixedColumn is off is only stored; SetOptions encodes with it
    // once the option is included.
    if (FOptions.Contains(poFixedColumn)) Regenerate();
}

void TPDF417Barcode::SetFixedRow(int value) {
    FFixedRow = std::max(value, 0);
    if (FOptions.Contains(poFixedRow)) Regenerate();
}

void TPDF417Barcode::SetLineHeight(int value) {
    // Only a repaint is needed because the modules do not depend on the line height; for example 0
    // or 11 becomes 3.
    FLineHeight = value >= 1 && value <= MaxLineHeight ? value : DefaultLineHeight;
    update();
}

void TPDF417Barcode::SetDotSize(int value) {
    FDotSize = std::max(value, 1);
    update();
}

const QImage& TPDF417Barcode::GetExportBitmap() {
    const TPictureLayout layout = ScaledLayout(FDotSize, FLineHeight);
    QImage bitmap;
    // The size is checked before rasterizing so that an oversized picture is refused instead of
    // being built.
    if (RasterCanBeHeld(RasterSize(FModules, layout)))
        bitmap = MonoBitmap(RasterizeSymbol(FModules, layout));
    // A null bitmap with no modules is the empty result; with modules it means the picture could
    // not be held.
    if (bitmap.isNull() && !FModules.Empty()) throw Exception("The export bitmap is too big");
    FExportBitmap = bitmap;
    return FExportBitmap;
}

TSymbolRequest TPDF417Barcode::Request() const {
    TSymbolRequest request;
    request.ShapeFlags = ShapeFlags(FOptions);
    request.Columns = FFixedColumn;
    request.Rows = FFixedRow;
    // Columns and Rows are always passed, but the error level is set only when it is not chosen
    // automatically.
    if (!FOptions.Contains(poAutoErrorLevel)) request.ErrorLevel = FErrorLevel;
    return request;
}

size_t TPDF417Barcode::BytesThatFit(std::string_view text) const {
    const TSymbolRequest request = Request();
    const auto fits = [&](size_t length) {
        try {
            static_cast<void>(EncodeSymbol(text.substr(0, length), request));
            return true;
        } catch (const TTextTooBig&) {
            return false;
        }
    };
    if (fits(text.size())) return text.size();
    // The longest prefix that fits: a few encodings of at most a symbol's worth.
    size_t fitting = 0, over = text.size();
    // fitting always stands for a length taken to fit and over for one that does not; for 100
    // bytes that fail, the probes start at 50 and take about 7 encodings. Only TTextTooBig counts
    // as not fitting; any other exception reaches the caller.
    while (over - fitting > 1) {
        const size_t middle = fitting + (over - fitting) / 2;
        (fits(middle) ? fitting : over) = middle;
    }
    return fitting;
}

void TPDF417Barcode::Regenerate() {
    // The request is built before encoding so the symbol matches the settings in force at this
    // call.
    const TSymbolRequest request = Request();
    const QByteArray text = JoinLines(FLines);
    // TTextTooBig leaves the previous symbol in place.
    std::optional<TSymbolModules> symbol =
        EncodeSymbol(std::string_view(text.constData(), static_cast<size_t>(text.size())), request);
    // The control never hands over raw codewords, so no other refusal is
    // expected; should one come, the previous symbol stays.
    if (!symbol) return;
    FModules = std::move(*symbol);
    // The one-pixel-per-module bitmap is rebuilt from the new modules only after they have
    // replaced the old ones.
    FSymbol = MonoBitmap(RasterizeSymbol(FModules, ScaledLayout(1, 1)));
    update();
    emit Regenerated();
}

void TPDF417Barcode::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With no modules, the widget shows only the white fill.
    if (FModules.Empty()) return;

    const TRasterSize size = RasterSize(FModules, ScaledLayout(FDotSize, FLineHeight));
    if (FAutoSize) {
        // The raster size is 64-bit, so it is clamped to QWIDGETSIZE_MAX before being narrowed to
        // int.
        resize(static_cast<int>(std::min<qint64>(size.Width, QWIDGETSIZE_MAX)),
               static_cast<int>(std::min<qint64>(size.Height, QWIDGETSIZE_MAX)));
    }
    // Centred only when the control is larger in both directions.
    QPoint origin(0, 0);
    // A 100 x 40 symbol in a 120 x 50 control starts at (10, 5); in a 120 x 30 control it stays at
    // (0, 0) and is clipped.
    if (size.Width < width() && size.Height < height()) {
        origin = QPoint(static_cast<int>((width() - size.Width) / 2),
                        static_cast<int>((height() - size.Height) / 2));
    }
    // Only the damaged part of the widget is drawn, so small repaints do not walk every module.
    DrawSymbolBitmap(painter, FModules, origin, FDotSize, FLineHeight, event->rect() & rect());
}
