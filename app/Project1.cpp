// The program entry: the application object with its title and error
// handler, the main window (or with --scan the reading window, with --batch
// the batch window, with --register-window the register window), and the
// message loop until that window closes.
#include "Unit2d.h"
#include "application.h"
#include "batch_window.h"
#include "register_settings.h"
#include "register_window.h"
#include "scan_window.h"

#include <QCommandLineParser>
#include <QMessageBox>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

struct TProgramOptions {
    TDocumentPlacement Placement;
    // --scan: the reading window instead of the main window, reading the files given.
    bool Scan = false;
    QStringList ScanFiles;
    // --batch: the batch window instead of the main window, with the table given.
    bool Batch = false;
    QString BatchTable;
    // --register-window: the register window instead of the main window.
    bool Register = false;
};

[[noreturn]] void ExitWithUsageError(const QString& message) {
    std::fputs(
        qPrintable(QStringLiteral("%1: %2\n").arg(QCoreApplication::applicationName(), message)),
        stderr);
    std::exit(2);
}

// --document-dir DIR: where exported documents go (default: "Trelvanic" in
// the user's documents folder). --document-opener PROGRAM: what opens them
// (default: the desktop's handler for .docx; "" opens nothing).
// --scan [FILE...]: the reading window. --batch [TABLE]: the batch window.
// --register-window: the register window.
TProgramOptions ReadProgramOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes the PDF417 barcode of an official document, and reads it back."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folder(QStringLiteral("document-dir"),
                                    QStringLiteral("Folder for exported documents."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption opener(
        QStringLiteral("document-opener"),
        QStringLiteral("Program that opens an exported document; empty opens none."),
        QStringLiteral("PROGRAM"));
    const QCommandLineOption scan(
        QStringLiteral("scan"),
        QStringLiteral("Open the reading window instead of the main window, and read the files."));
    const QCommandLineOption batch(
        QStringLiteral("batch"),
        QStringLiteral("Open the batch window instead of the main window, with the table."));
    const QCommandLineOption registerWindow(
        QStringLiteral("register-window"),
        QStringLiteral("Open the register of documents sent and received instead of the main "
                       "window."));
    parser.addOptions({folder, opener, scan, batch, registerWindow});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("With --scan: scans to read (PNG, JPEG, TIFF, PDF). With --batch: the "
                       "table of documents (CSV, xlsx)."),
        QStringLiteral("[FILE...]"));
    parser.process(arguments);

    TProgramOptions options;
    options.Placement.Folder = parser.value(folder);
    if (parser.isSet(opener)) options.Placement.Opener = parser.value(opener);
    options.Scan = parser.isSet(scan);
    options.Batch = parser.isSet(batch);
    options.Register = parser.isSet(registerWindow);
    const QStringList files = parser.positionalArguments();
    if (options.Scan + options.Batch + options.Register > 1)
        ExitWithUsageError(QStringLiteral("one of --scan, --batch and --register-window, not more"));
    if (options.Register && !files.isEmpty())
        ExitWithUsageError(QStringLiteral("--register-window takes no files"));
    if (options.Batch) {
        if (files.size() > 1) ExitWithUsageError(QStringLiteral("--batch takes one table"));
        // Shown in full, and the file dialog opens in its folder.
        if (!files.isEmpty()) options.BatchTable = QFileInfo(files.front()).absoluteFilePath();
    } else if (options.Scan) {
        options.ScanFiles = files;
    } else if (!files.isEmpty()) {
        ExitWithUsageError(QStringLiteral("files are read with --scan, a table with --batch"));
    }
    return options;
}

// The register of the settings for a window that registers what it does;
// one that cannot be opened is said, and the window works unregistered.
template <class TWindow>
void GiveRegister(TWindow& window, const QString& consequence) {
    const TRegisterSettings settings = LoadRegisterSettings();
    try {
        window.UseRegister(OpenSettingsRegister(settings), settings.Clerk.toStdString());
    } catch (const std::exception& error) {
        QMessageBox::warning(&window, window.windowTitle(),
                             QStringLiteral("无法打开登记簿：%1\n%2").arg(QString::fromUtf8(error.what()), consequence));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    TApplication Application(argc, argv);
    TApplication::setApplicationVersion(QStringLiteral(TRELVANIC_VERSION));
    const TProgramOptions options = ReadProgramOptions(TApplication::arguments());
    TApplication::SetDocumentPlacement(options.Placement);
    if (options.Scan) {
        TScanWindow ScanWindow;
        ScanWindow.show();
        GiveRegister(ScanWindow, QStringLiteral("读取的公文不会登记。"));
        ScanWindow.ReadFiles(options.ScanFiles);
        return TApplication::exec();
    }
    if (options.Batch) {
        TBatchWindow BatchWindow(TApplication::DocumentFolder());
        BatchWindow.show();
        GiveRegister(BatchWindow, QStringLiteral("生成的公文不会登记。"));
        if (!options.BatchTable.isEmpty()) BatchWindow.SetTableFile(options.BatchTable);
        return TApplication::exec();
    }
    if (options.Register) {
        TRegisterWindow RegisterWindow;
        RegisterWindow.show();
        return TApplication::exec();
    }
    TForm2d Form2d;
    Form2d.show();
    return TApplication::exec();
}
