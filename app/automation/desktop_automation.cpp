/*
 * Chooses the automation server when the program is built: on Windows a COM server, which ignores
 * placement and numbering; elsewhere a TDocumentServer with the desktop's options and the given
 * supplier of barcode numbers.
 */
#include "desktop_automation.h"

#ifdef _WIN32
#include "com_automation.h"
#endif

std::unique_ptr<TAutomationServer> CreateDesktopAutomation(const TDocumentPlacement& placement,
                                                           std::function<QString()> barcodeNumber) {
#ifdef _WIN32
    (void)placement; // Word places and names its own documents
    (void)barcodeNumber;
    return std::make_unique<TComAutomationServer>();
#else
    TDocumentServerOptions options = DesktopDocumentServerOptions(placement);
    options.BarcodeNumber = std::move(barcodeNumber);
    return std::make_unique<TDocumentServer>(std::move(options));
#endif
}
