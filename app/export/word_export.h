// The export behind "输出到word文档": the record is encoded by the barcode
// control, the symbol put on the clipboard, and Word (or the built-in
// document server) adds a new document with the usage note, the symbol and
// the information text.
#pragma once

#include "automation_server.h"
#include "document_fields.h"
#include "export_document.h"
#include "word_wrappers.h"

#include <QMimeData>

#include <functional>
#include <memory>

class TPDF417Barcode;

// What the export works with; the main window provides it.
struct TWordExportHost {
    std::function<TDocumentFields()> ReadDocumentFields;
    TPDF417Barcode& Barcode;
    // Takes the symbol: the control's bitmap, and the same symbol as vector
    // pictures for the programs that take them.
    std::function<void(std::unique_ptr<QMimeData>)> PutOnClipboard;
    TAutomationServer& Automation;
    TWordApplication& WordApplication;
    std::function<void()> Minimize;
    // Reads every picture back before it is handed out.
    TSymbolReadBack ReadBack = ReadBackSymbol;
};

// The main window's settings of its barcode control, which the export's
// picture depends on: seven data columns at the control's level 3, rows two
// pixels high in the export bitmap, and never sized to the symbol.
void UseWindowBarcodeSettings(TPDF417Barcode& barcode);

// Runs the export's steps in order. Every failure is thrown as Exception and
// ends the export where it happens: "The text is too big", or a picture that
// does not read back as the record, before the clipboard is touched; a Word
// that can be neither found nor started after it; a failed automation call
// with every reference released. Only a complete export minimises.
void ExportToWord(const TWordExportHost& host);
