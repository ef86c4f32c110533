#include "word_export.h"

#include "document_record.h"
#include "document_server.h"
#include "exception.h"
#include "export_document.h"
#include "pdf417_barcode.h"
#include "symbol_bitmap.h"
#include "word_document_calls.h"

#include <QByteArray>

#include <string>

namespace {

TAutoObject AttachToWord(TAutomationServer& automation) {
    try {
        return automation.AttachToRunning(kWordProgId);
    } catch (const Exception&) {
        // Not running is the usual case, never worth a message: start one.
    }
    return automation.CreateInstance(kWordProgId);
}

// The bitmap, as every program takes it, and the vector pictures: the
// metafile that the document server (and Word) paste, SVG for the others.
std::unique_ptr<QMimeData> SymbolMimeData(const QImage& bitmap, const TVectorSymbol& vector) {
    auto data = std::make_unique<QMimeData>();
    data->setImageData(bitmap);
    data->setData(MetafileMimeType, QByteArray::fromStdString(vector.Emf));
    data->setData("image/svg+xml", QByteArray::fromStdString(vector.Svg));
    return data;
}

} // namespace

void UseWindowBarcodeSettings(TPDF417Barcode& barcode) {
    barcode.SetAutoSize(false);
    barcode.SetOptions({poFixedColumn});
    barcode.SetErrorLevel(WindowSymbolErrorLevel);
    barcode.SetFixedColumn(WindowSymbolColumns);
    barcode.SetLineHeight(WindowSymbolLineHeight);
}

void ExportToWord(const TWordExportHost& host) {
    TPDF417Barcode& barcode = host.Barcode;
    barcode.Lines()->Clear();
    const std::string record = BuildDocumentRecord(host.ReadDocumentFields());
    barcode.Lines()->Add(QByteArray::fromStdString(record)); // "The text is too big" ends it here
    const QImage& bitmap = barcode.GetExportBitmap();
    host.ReadBack(RasterOfMonoBitmap(bitmap), record);
    // The vector pictures of the same geometry: a module as wide as the
    // bitmap's pixels at 96 an inch, rows as high as the bitmap draws them.
    const TVectorSymbol vector = VectorSymbol(barcode.Modules(), record, barcode.LineHeight(),
                                              barcode.DotSize() * WindowModuleMillimetres,
                                              host.ReadBack);
    host.PutOnClipboard(SymbolMimeData(bitmap, vector));

    AddExportDocument(AttachToWord(host.Automation), host.WordApplication, UsageNote(),
                      [&host] { return InformationText(host.ReadDocumentFields()); });
    host.Minimize();
}
