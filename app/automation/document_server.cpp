/*
 * Acts as an in-process automation server that answers a small part of a word processor's object
 * model by name, so that code written for the kWordProgId server can make .docx documents without
 * it. Application objects share one TWordInstance. Documents.Add creates a TOpenDocument and makes
 * it active, and the Document, Paragraphs, Paragraph, Range, Font and Selection objects reached
 * from it each hold it through a TDocumentHold. Edits raise its Revision; when the last holder
 * lets go, Finish writes the model as .docx, records the path in the shared state and, for a
 * visible instance, passes it to the opener.
 */
#include "document_server.h"

#include "ascii_text.h"
#include "document_file.h"
#include "document_model.h"
#include "docx_writer.h"
#include "exception.h"
#include "export_document.h"
#include "symbol_raster.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

namespace {

struct TOpenDocument;

// One started instance, shared by its Application and Documents objects and by each document it
// creates; Visible decides whether finished documents are opened.
struct TWordInstance {
    std::shared_ptr<TDocumentServerState> Server;
    // Weak: the document points back at its Word, and a strong pair would keep
    // both, the model and its pictures, alive after every reference is gone.
    std::weak_ptr<TOpenDocument> Active;
    bool Visible = false;
};

// Holders counts the live TDocumentHold objects; Revision against SavedRevision tells whether
// there are unwritten edits; Path is where the document was last written.
struct TOpenDocument {
    std::shared_ptr<TWordInstance> Word;
    TDocumentModel Model;
    int Holders = 0;
    int Revision = 1; // a new document is worth writing even when left empty
    int SavedRevision = 0;
    QString Path;
};

} // namespace

// Shared by every TWordInstance, so it outlives the TDocumentServer while objects handed out are
// alive; Written gets a path for each write, the same path again on each rewrite.
struct TDocumentServerState {
    TDocumentServerOptions Options;
    std::vector<QString> Written;
};

namespace {

bool SameName(std::string_view a, std::string_view b) {
    // Automation resolves member names and ProgIDs regardless of letter case.
    return SameIgnoringAsciiCase(a, b);
}

[[noreturn]] void Fail(const std::string& what) {
    throw Exception("Automation: " + what);
}

std::string Quoted(std::string_view member) {
    return "\"" + std::string(member) + "\"";
}

std::filesystem::path FilePath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString PathString(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// The raster of a picture that is only black and white; none for any other.
std::optional<TMonoRaster> BlackAndWhiteRaster(const QImage& gray) {
    TMonoRaster raster;
    raster.Width = gray.width();
    raster.Height = gray.height();
    // One bit per pixel, with each row padded to whole bytes: a width of 10 takes 2 bytes per
    // line.
    raster.BytesPerLine = (raster.Width + 7) / 8;
    raster.Bits.assign(static_cast<size_t>(raster.BytesPerLine) * raster.Height, 0);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        uint8_t* bits = raster.Bits.data() + static_cast<size_t>(y) * raster.BytesPerLine;
        for (int x = 0; x < gray.width(); ++x) {
            // Black (0) sets the pixel's bit, most significant first, so x = 9 sets 0x40 in byte
            // 1; white (255) leaves it clear; any other gray level rejects the whole picture.
            if (line[x] == 0)
                bits[x / 8] = static_cast<uint8_t>(bits[x / 8] | (0x80u >> (x % 8)));
            else if (line[x] != 255)
                return std::nullopt;
        }
    }
    return raster;
}

// A black-and-white picture (the symbol's bitmap) is stored through the
// document core, so that its PNG is the same bytes whichever way the
// document is made; any other picture as Qt's PNG.
TDocumentPicture PictureOf(const QImage& image) {
    std::optional<TMonoRaster> raster;
    // An image with an alpha channel is never tried as black and white and goes straight to PNG.
    if (!image.hasAlphaChannel())
        raster = BlackAndWhiteRaster(image.convertToFormat(QImage::Format_Grayscale8));
    if (raster) return DocumentPicture(*raster);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) Fail("the picture on the clipboard cannot be stored");
    // 914400 EMU make an inch, so at 96 dpi a pixel is 9525 EMU and a 200-pixel width is 1905000
    // EMU.
    constexpr qint64 emuPerPixel = 914400 / 96;
    return {TPictureKind::Png, png.toStdString(), image.width() * emuPerPixel,
            image.height() * emuPerPixel};
}

// What Paste puts into the document: the clipboard's metafile, placed at
// its frame's size, or else its picture.
TDocumentPicture PastedPicture(const QMimeData* clipboard) {
    if (clipboard == nullptr) Fail("there is no picture on the clipboard to paste");
    if (clipboard->hasFormat(MetafileMimeType)) {
        std::optional<TDocumentPicture> metafile =
            MetafilePicture(clipboard->data(MetafileMimeType).toStdString());
        if (!metafile) Fail("the metafile on the clipboard is damaged");
        return std::move(*metafile);
    }
    const QImage picture = clipboard->hasImage() ? qvariant_cast<QImage>(clipboard->imageData())
                                                 : QImage();
    if (picture.isNull()) Fail("there is no picture on the clipboard to paste");
    return PictureOf(picture);
}

// Writes only when there are edits since the last write. The target is, in order: the fixed
// OutputFile, which every document overwrites; else the path this document was written to before;
// else a new file that SaveNewDocument makes in OutputFolder from the barcode number and the
// current time, whose path is kept for later writes.
void Finish(TOpenDocument& document) {
    if (document.SavedRevision == document.Revision) return;
    TDocumentServerState& server = *document.Word->Server;
    const TDocumentServerOptions& options = server.Options;
    const std::string content = WriteDocx(document.Model);
    if (!options.OutputFile.isEmpty()) {
        SaveDocumentAs(content, FilePath(options.OutputFile));
        document.Path = options.OutputFile;
    } else if (!document.Path.isEmpty()) {
        SaveDocumentAs(content, FilePath(document.Path));
    } else {
        // Without a BarcodeNumber supplier the number passed on is empty.
        const QString number = options.BarcodeNumber ? options.BarcodeNumber() : QString();
        document.Path = PathString(SaveNewDocument(content, FilePath(options.OutputFolder),
                                                   number.toStdString(), std::time(nullptr)));
    }
    // Recorded before opening, so a document that cannot be shown still counts as written and is
    // listed in Written.
    document.SavedRevision = document.Revision;
    server.Written.push_back(document.Path);
    // Visible is read now, at the last release, not when the document was added.
    if (document.Word->Visible && options.Open) options.Open(document.Path);
}

// Counts the references that reach one document; the last one to go writes it.
class TDocumentHold {
public:
    explicit TDocumentHold(std::shared_ptr<TOpenDocument> document)
        : FDocument(std::move(document)) {
        ++FDocument->Holders;
    }
    // Only a hold not yet released finishes here; errors are logged, not thrown, since a throw out
    // of a noexcept destructor would end the program.
    ~TDocumentHold() {
        if (!FDocument) return;
        try {
            Release();
        } catch (const Exception& error) {
            // Released while an error unwinds: that error is the one reported.
            qWarning("%s", error.what());
        }
    }
    TDocumentHold(const TDocumentHold&) = delete;
    TDocumentHold& operator=(const TDocumentHold&) = delete;

    // The pointer is moved out first, so a second Release or the destructor afterwards does
    // nothing and each hold lowers the count once; Finish runs while this local still keeps the
    // document alive.
    void Release() {
        std::shared_ptr<TOpenDocument> document = std::move(FDocument);
        if (document && --document->Holders == 0) Finish(*document);
    }

    TOpenDocument* operator->() const { return FDocument.get(); }
    // Gives a new child object its own share, from which it makes its own hold.
    const std::shared_ptr<TOpenDocument>& Shared() const { return FDocument; }

private:
    std::shared_ptr<TOpenDocument> FDocument;
};

// One object of the server's model, answering to its members by name.
class TServerObject : public TAutoDispatch {
public:
    // Only the pointer is kept, so kind must outlive the object; it names the object in error
    // messages.
    explicit TServerObject(const char* kind) : FKind(kind) {}

protected:
    [[noreturn]] void Unknown(std::string_view member) const {
        Fail(std::string("the ") + FKind + " object has no member " + Quoted(member));
    }
    // A property read or a method call without arguments.
    void ExpectGet(std::string_view member, TInvokeKind kind,
                   std::span<const TAutoArg> args) const {
        if (kind == ikPut) Fail(Quoted(member) + " cannot be assigned");
        if (!args.empty()) Fail(Quoted(member) + " takes no arguments");
    }
    // Checks that the member was invoked as expected with exactly one argument of type T and
    // returns it. A method may also arrive as a get, since a get is sent as
    // method-or-property-get: Item invoked as a get with one integer passes, while Visible invoked
    // as a method fails with "must be assigned".
    template <typename T>
    const T& Argument(std::string_view member, TInvokeKind kind, std::span<const TAutoArg> args,
                      TInvokeKind expected, const char* type) const {
        if (kind != expected && !(expected == ikMethod && kind == ikGet))
            Fail(Quoted(member) + (expected == ikPut ? " must be assigned" : " must be called"));
        const T* value = args.size() == 1 ? std::get_if<T>(&args[0]) : nullptr;
        if (!value) Fail(Quoted(member) + " expects one " + type);
        return *value;
    }

private:
    const char* FKind;
};

// The character format of one range; only assigning Bold is known, and each assignment counts as
// an edit even when nothing changes.
class TFontObject : public TServerObject {
public:
    TFontObject(std::shared_ptr<TOpenDocument> document, TTextRange range)
        : TServerObject("Font"), FDocument(std::move(document)), FRange(range) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (!SameName(member, "Bold")) Unknown(member);
        const bool bold = Argument<bool>(member, kind, args, ikPut, "Boolean");
        FDocument->Model.SetBold(FRange, bold);
        ++FDocument->Revision;
        return nullptr;
    }
    // Lets this object's hold go now, which may write the document and throw.
    void Release() override { FDocument.Release(); }

private:
    TDocumentHold FDocument;
    TTextRange FRange;
};

// Text can be put before the range, and its Font is reached; the range value is copied into each
// Font.
class TRangeObject : public TServerObject {
public:
    TRangeObject(std::shared_ptr<TOpenDocument> document, TTextRange range)
        : TServerObject("Range"), FDocument(std::move(document)), FRange(range) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (SameName(member, "InsertBefore")) {
            const auto& text = Argument<std::u16string>(member, kind, args, ikMethod, "string");
            FDocument->Model.InsertBefore(FRange, text);
            ++FDocument->Revision;
            return nullptr;
        }
        if (SameName(member, "Font")) {
            ExpectGet(member, kind, args);
            // The Font takes its own hold, so the document stays open while the Font lives, even
            // after this Range is released.
            return std::make_unique<TFontObject>(FDocument.Shared(), FRange);
        }
        Unknown(member);
    }
    void Release() override { FDocument.Release(); }

private:
    TDocumentHold FDocument;
    TTextRange FRange;
};

// A paragraph by zero-based index; its Range is computed afresh on each request from the current
// model.
class TParagraphObject : public TServerObject {
public:
    TParagraphObject(std::shared_ptr<TOpenDocument> document, int index)
        : TServerObject("Paragraph"), FDocument(std::move(document)), FIndex(index) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (!SameName(member, "Range")) Unknown(member);
        ExpectGet(member, kind, args);
        return std::make_unique<TRangeObject>(FDocument.Shared(),
                                              FDocument->Model.ParagraphRange(FIndex));
    }
    void Release() override { FDocument.Release(); }

private:
    TDocumentHold FDocument;
    int FIndex;
};

// Item counts from one: Item(1) gives the paragraph at index 0, and with 3 paragraphs Item(0) and
// Item(4) fail.
class TParagraphsObject : public TServerObject {
public:
    explicit TParagraphsObject(std::shared_ptr<TOpenDocument> document)
        : TServerObject("Paragraphs"), FDocument(std::move(document)) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (!SameName(member, "Item")) Unknown(member);
        const int32_t index = Argument<int32_t>(member, kind, args, ikMethod, "integer");
        if (index < 1 || index > FDocument->Model.ParagraphCount())
            Fail("there is no paragraph " + std::to_string(index));
        return std::make_unique<TParagraphObject>(FDocument.Shared(), index - 1);
    }
    void Release() override { FDocument.Release(); }

private:
    TDocumentHold FDocument;
};

class TDocumentObject : public TServerObject {
public:
    explicit TDocumentObject(std::shared_ptr<TOpenDocument> document)
        : TServerObject("Document"), FDocument(std::move(document)) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (!SameName(member, "Paragraphs")) Unknown(member);
        ExpectGet(member, kind, args);
        return std::make_unique<TParagraphsObject>(FDocument.Shared());
    }
    void Release() override { FDocument.Release(); }

private:
    TDocumentHold FDocument;
};

// The active document's insertion point; Paste inserts the clipboard's picture through the model,
// failing when there is no Clipboard supplier or no picture on it.
class TSelectionObject : public TServerObject {
public:
    explicit TSelectionObject(std::shared_ptr<TOpenDocument> document)
        : TServerObject("Selection"), FDocument(std::move(document)) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (!SameName(member, "Paste")) Unknown(member);
        ExpectGet(member, kind, args);
        const TDocumentServerOptions& options = FDocument->Word->Server->Options;
        FDocument->Model.Paste(PastedPicture(options.Clipboard ? options.Clipboard() : nullptr));
        ++FDocument->Revision;
        return nullptr;
    }
    void Release() override { FDocument.Release(); }

private:
    TDocumentHold FDocument;
};

// Holds no document, so it needs no hold and keeps the default Release, which does nothing.
class TDocumentsObject : public TServerObject {
public:
    explicit TDocumentsObject(std::shared_ptr<TWordInstance> word)
        : TServerObject("Documents"), FWord(std::move(word)) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (!SameName(member, "Add")) Unknown(member);
        ExpectGet(member, kind, args);
        // Until the returned object hands out a child, it is the only hold, so releasing it at
        // once writes an empty document.
        auto document = std::make_shared<TOpenDocument>();
        document->Word = FWord;
        // The new document takes the focus, its insertion point at its start.
        FWord->Active = document;
        return std::make_unique<TDocumentObject>(std::move(document));
    }

private:
    std::shared_ptr<TWordInstance> FWord;
};

// The root object: Visible can only be assigned; Application, Documents and Selection are reads
// without arguments, and Application gives another root for the same instance.
class TApplicationObject : public TServerObject {
public:
    explicit TApplicationObject(std::shared_ptr<TWordInstance> word)
        : TServerObject("Application"), FWord(std::move(word)) {}

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override {
        if (SameName(member, "Visible")) {
            FWord->Visible = Argument<bool>(member, kind, args, ikPut, "Boolean");
            return nullptr;
        }
        ExpectGet(member, kind, args);
        if (SameName(member, "Application")) return std::make_unique<TApplicationObject>(FWord);
        if (SameName(member, "Documents")) return std::make_unique<TDocumentsObject>(FWord);
        if (SameName(member, "Selection")) {
            // Selection follows the most recently added document that is still alive; once that
            // one has been written and freed, the call fails though the instance lives on.
            std::shared_ptr<TOpenDocument> active = FWord->Active.lock();
            if (!active) Fail("there is no document to select in");
            return std::make_unique<TSelectionObject>(std::move(active));
        }
        Unknown(member);
    }

private:
    std::shared_ptr<TWordInstance> FWord;
};

// How long an opener may take to say that it cannot show the document. A
// launcher (xdg-open) hands the file on and ends at once, with a failure
// code when no application takes it; a program still running by then is
// the application itself, showing the document.
constexpr int OpenerVerdictMilliseconds = 5000;

// Thrown after the document is already on disk; the exception carries the path and the reason
// besides the translated message.
[[noreturn]] void NotShown(const QString& path, const QString& reason) {
    throw TDocumentNotShown(path, reason,
                            QCoreApplication::translate("TDocumentServer",
                                                        "The document was saved as \"%1\", but it "
                                                        "cannot be opened: %2")
                                .arg(QDir::toNativeSeparators(path), reason)
                                .toStdString());
}

// Runs program with the path as its only argument. A program that cannot start fails at once; one
// that ends within OpenerVerdictMilliseconds is judged by its exit, a crash or a nonzero code
// throwing TDocumentNotShown; one still running is left to finish in the background.
void OpenWith(const QString& program, const QString& path) {
    // Owned by the application, so that an opener that goes on running
    // outlives this call and is cleaned up when it ends.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(program, {path});
    if (!opener->waitForStarted()) {
        delete opener;
        NotShown(path, QCoreApplication::translate(
                           "TDocumentServer",
                           "\"%1\" cannot be started: there is no such program, or it cannot run.")
                           .arg(program));
    }
    if (!opener->waitForFinished(OpenerVerdictMilliseconds)) {
        // Freed through the event loop once it finishes.
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return;
    }
    const bool shown = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    const int code = opener->exitCode();
    delete opener;
    if (!shown)
        NotShown(path, QCoreApplication::translate(
                           "TDocumentServer", "\"%1\" found no application for it (exit code %2).")
                           .arg(program)
                           .arg(code));
}

void OpenOnDesktop(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt hands the file to xdg-open and never hears whether anything took it.
    OpenWith(QStringLiteral("xdg-open"), path);
#else
    // Only a false return from openUrl is treated as failing to show the document.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        NotShown(path, QCoreApplication::translate("TDocumentServer",
                                                   "no application is set for .docx files."));
#endif
}

} // namespace

// The folder given, or a subfolder of the user's documents location; the system clipboard when a
// GUI application runs; and the opener: none given means the desktop's handler, an empty one
// leaves Open unset so nothing opens, any other is run as a program. OutputFile and BarcodeNumber
// stay unset.
TDocumentServerOptions DesktopDocumentServerOptions(const TDocumentPlacement& placement) {
    TDocumentServerOptions options;
    options.OutputFolder = placement.Folder;
    if (options.OutputFolder.isEmpty())
        options.OutputFolder =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Trelvanic";
    // Checked at each paste, so under a console QCoreApplication the answer is null and no
    // clipboard is touched.
    options.Clipboard = []() -> const QMimeData* {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                   ? QGuiApplication::clipboard()->mimeData()
                   : nullptr;
    };
    if (!placement.Opener) {
        options.Open = OpenOnDesktop;
    } else if (const QString program = *placement.Opener; !program.isEmpty()) {
        options.Open = [program](const QString& path) { OpenWith(program, path); };
    }
    return options;
}

// The state is shared, not owned, so objects handed out keep the same options and Written list
// even after the server is gone.
TDocumentServer::TDocumentServer(TDocumentServerOptions options)
    : FState(std::make_shared<TDocumentServerState>()) {
    FState->Options = std::move(options);
}

TDocumentServer::~TDocumentServer() = default;

// Instances live only inside the objects that CreateInstance returns, so there is never a running
// one to find.
TAutoObject TDocumentServer::AttachToRunning(std::string_view progId) {
    Fail("no running instance of " + Quoted(progId));
}

TAutoObject TDocumentServer::CreateInstance(std::string_view progId) {
    // Each call makes a fresh instance with no active document.
    if (!SameName(progId, kWordProgId)) Fail(Quoted(progId) + " is not registered");
    auto word = std::make_shared<TWordInstance>();
    word->Server = FState;
    return TAutoObject(std::make_unique<TApplicationObject>(std::move(word)));
}

// A copy of the paths in the order written, taken at the time of the call.
std::vector<QString> TDocumentServer::WrittenDocuments() const {
    return FState->Written;
}
