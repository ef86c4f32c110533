// The program entry: the application object with its title and error
// handler, the main window (or with --scan the reading window), and the
// message loop until that window closes.
#include "Unit2d.h"
#include "application.h"
#include "scan_window.h"

#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace {

struct TProgramOptions {
    TDocumentPlacement Placement;
    // --scan: the reading window instead of the main window, reading the files given.
    bool Scan = false;
    QStringList ScanFiles;
};

// --document-dir DIR: where exported documents go (default: "Trelvanic" in
// the user's documents folder). --document-opener PROGRAM: what opens them
// (default: the desktop's handler for .docx; "" opens nothing).
// --scan [FILE...]: the reading window.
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
    parser.addOptions({folder, opener, scan});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("With --scan: scans to read (PNG, JPEG, TIFF, PDF)."),
        QStringLiteral("[FILE...]"));
    parser.process(arguments);

    TProgramOptions options;
    options.Placement.Folder = parser.value(folder);
    if (parser.isSet(opener)) options.Placement.Opener = parser.value(opener);
    options.Scan = parser.isSet(scan);
    options.ScanFiles = parser.positionalArguments();
    if (!options.Scan && !options.ScanFiles.isEmpty()) {
        std::fputs(qPrintable(QStringLiteral("%1: files are read with --scan\n")
                                  .arg(QCoreApplication::applicationName())),
                   stderr);
        std::exit(2);
    }
    return options;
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
        ScanWindow.ReadFiles(options.ScanFiles);
        return TApplication::exec();
    }
    TForm2d Form2d;
    Form2d.show();
    return TApplication::exec();
}
