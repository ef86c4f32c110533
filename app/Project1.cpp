// The program entry: the application object with its title and error
// handler, the main window, and the message loop until that window closes.
#include "Unit2d.h"
#include "application.h"

#include <QCommandLineParser>

namespace {

// --document-dir DIR: where exported documents go (default: "Trelvanic" in
// the user's documents folder). --document-opener PROGRAM: what opens them
// (default: the desktop's handler for .docx; "" opens nothing).
TDocumentPlacement ReadDocumentPlacement(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes the PDF417 barcode of an official document."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folder(QStringLiteral("document-dir"),
                                    QStringLiteral("Folder for exported documents."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption opener(
        QStringLiteral("document-opener"),
        QStringLiteral("Program that opens an exported document; empty opens none."),
        QStringLiteral("PROGRAM"));
    parser.addOptions({folder, opener});
    parser.process(arguments);

    TDocumentPlacement placement;
    placement.Folder = parser.value(folder);
    if (parser.isSet(opener)) placement.Opener = parser.value(opener);
    return placement;
}

} // namespace

int main(int argc, char* argv[]) {
    TApplication Application(argc, argv);
    TApplication::setApplicationVersion(QStringLiteral(TRELVANIC_VERSION));
    TApplication::SetDocumentPlacement(ReadDocumentPlacement(TApplication::arguments()));
    TForm2d Form2d;
    Form2d.show();
    return TApplication::exec();
}
