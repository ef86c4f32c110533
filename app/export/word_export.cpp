#include "word_export.h"

#include "document_record.h"
#include "exception.h"
#include "export_document.h"
#include "pdf417_barcode.h"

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

TAutoObject FirstParagraphRange(TAutoObject& document) {
    return document.Get("Paragraphs").Call("Item", {int32_t{1}}).Get("Range");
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
    host.PutOnClipboard(barcode.GetExportBitmap());

    TAutoObject word = AttachToWord(host.Automation);
    word.Get("Application").Put("Visible", true);
    TAutoObject document = word.Get("Documents").Get("Add");
    FirstParagraphRange(document).Call("InsertBefore", {UsageNote()});
    // Word's selection is the new document's insertion point, at its start.
    word.Get("Selection").Call("Paste");
    const std::u16string information = InformationText(host.ReadDocumentFields());
    FirstParagraphRange(document).Call("InsertBefore", {information});
    FirstParagraphRange(document).Get("Font").Put("bold", true);

    host.WordApplication.Disconnect();
    document.Release();
    word.Release();
    host.Minimize();
}
