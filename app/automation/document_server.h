// The built-in document server: where no Word can be automated, it answers
// to "word.Application" in-process with the members that the export uses,
// keeps the document in memory and writes it as a .docx when the last
// reference to it is released.
#pragma once

#include "automation_server.h"
#include "exception.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

// A document written whole that nothing could show: the export went through,
// and the clerk is told where the file is and why it was not opened.
class TDocumentNotShown : public Exception {
public:
    TDocumentNotShown(const QString& path, const QString& reason, const std::string& message)
        : Exception(message), Path(path), Reason(reason) {}

    QString Path;
    QString Reason;
};

// The clipboard format of an enhanced metafile (RFC 7903).
inline constexpr char MetafileMimeType[] = "image/emf";

struct TDocumentServerOptions {
    // New documents go into this folder, named from the barcode number and
    // the time, never replacing a file...
    QString OutputFolder;
    // ...unless this is set: then every document is written to this one file.
    QString OutputFile;
    // The clipboard that Paste pastes from: an enhanced metafile when it
    // offers one, as Word prefers it, otherwise its picture; none, or neither
    // format, means there is nothing to paste.
    std::function<const QMimeData*()> Clipboard;
    // Names the file; may be empty.
    std::function<QString()> BarcodeNumber;
    // Shows a written document once the application was made visible; none
    // for a headless run. Throws Exception when it cannot.
    std::function<void(const QString& path)> Open;
};

// Where the desktop program puts its documents and what shows them: the
// folder (empty: "Trelvanic" in the user's documents folder) and the program
// that is given the path (none: the desktop's handler for .docx files; an
// empty name: nothing is opened).
struct TDocumentPlacement {
    QString Folder;
    std::optional<QString> Opener;
};

// For the desktop: the placement's folder and opener, and the clipboard.
TDocumentServerOptions DesktopDocumentServerOptions(const TDocumentPlacement& placement);

struct TDocumentServerState;

class TDocumentServer : public TAutomationServer {
public:
    explicit TDocumentServer(TDocumentServerOptions options);
    ~TDocumentServer() override;

    // Always fails: this server runs only inside the program that made it.
    TAutoObject AttachToRunning(std::string_view progId) override;
    TAutoObject CreateInstance(std::string_view progId) override;

    // The files written so far, oldest first.
    std::vector<QString> WrittenDocuments() const;

private:
    std::shared_ptr<TDocumentServerState> FState;
};
