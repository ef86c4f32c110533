/*
 * Lists each subcommand with its one-line summary and run function in a static constexpr array
 * built at compile time. The returned span views that array, so it stays valid for the program's
 * whole life and keeps the order written here.
 */
#include "command_table.h"

#include <array>

std::span<const TCliCommand> CliCommands() {
    static constexpr std::array commands{
        TCliCommand{"record", "print the document barcode record or the information text",
                    RunRecordCommand},
        TCliCommand{"encode",
                    "encode bytes or codewords as a PDF417 symbol (info, PNG, SVG, EMF or PBM)",
                    RunEncodeCommand},
        TCliCommand{"document", "write the Word document that the window's export writes (.docx)",
                    RunDocumentCommand},
        TCliCommand{"fields", "read the fields an official document (.docx) states by its layout",
                    RunFieldsCommand},
        TCliCommand{"stamp", "stamp the symbol into one's own Word document (.docx), page 1",
                    RunStampCommand},
        TCliCommand{"scan", "read document barcodes on scans and PDFs back into their fields",
                    RunScanCommand},
        TCliCommand{"batch", "turn a table of documents (CSV, .xlsx) into documents and symbols",
                    RunBatchCommand},
        TCliCommand{"register", "the office's register of documents sent and received",
                    RunRegisterCommand},
    };
    return commands;
}
