/*
 * Sets up the Qt application to speak Chinese and turns any exception that escapes an event
 * handler into a message through a presenter that can be replaced. The presenter and the document
 * placement each live in a function-local static, swapped by the setters and read by
 * HandleException and DocumentFolder.
 */
#include "application.h"

#include "exception_message.h"
#include "translations.h"

#include <QLocale>
#include <QMessageBox>
#include <QWidget>

#include <exception>
#include <utility>

namespace {

void ShowExceptionBox(const QString& caption, const QString& message) {
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

TApplication::TExceptionPresenter& Presenter() {
    static TApplication::TExceptionPresenter presenter = ShowExceptionBox;
    return presenter;
}

TDocumentPlacement& Placement() {
    static TDocumentPlacement placement;
    return placement;
}

} // namespace

// Appends '.' only when the last character sorts above '.' and is not '。', so "Disk full" becomes
// "Disk full." while text ending in '!', '.' or a space stays as it is.
QString FormatExceptionMessage(const QString& message) {
    // A Chinese message's full stop ends it as well as '.' does.
    if (!message.isEmpty() && message.back() > QLatin1Char('.') && message.back() != u'。')
        return message + u'.';
    return message;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(ApplicationTitle));
    setDesktopFileName(QStringLiteral("trelvanic"));
    // The program speaks Chinese whatever the system's language, its dialogs' dates too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    InstallTranslations(*this);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return true;
    }
}

void TApplication::HandleException() {
    QString message;
    try {
        // Rethrows the exception being handled, so this must only be called from inside a catch
        // block; with none active the program terminates.
        throw;
    } catch (const std::exception& error) {
        message = TExceptionMessage::Of(error);
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    Presenter()(QString::fromLatin1(ApplicationTitle), FormatExceptionMessage(message));
}

TApplication::TExceptionPresenter
TApplication::SetExceptionPresenter(TExceptionPresenter presenter) {
    // Returns the previous presenter, so a caller can put it back later.
    return std::exchange(Presenter(), std::move(presenter));
}

const TDocumentPlacement& TApplication::DocumentPlacement() {
    return Placement();
}

void TApplication::SetDocumentPlacement(TDocumentPlacement placement) {
    Placement() = std::move(placement);
}

QString TApplication::DocumentFolder() {
    return DesktopDocumentServerOptions(Placement()).OutputFolder;
}
