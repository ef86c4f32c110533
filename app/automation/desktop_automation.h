// The automation server that the desktop program talks to: COM on Windows,
// the built-in document server everywhere else.
#pragma once

#include "automation_server.h"
#include "document_server.h"

#include <QString>

#include <functional>
#include <memory>

// The placement and barcodeNumber tell the built-in server where to write
// documents and how to name them; Word decides that itself.
std::unique_ptr<TAutomationServer> CreateDesktopAutomation(const TDocumentPlacement& placement,
                                                           std::function<QString()> barcodeNumber);
