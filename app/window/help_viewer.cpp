#include "help_viewer.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// How long a launcher may take to say that no browser took the page; one
// still running then is the browser itself.
constexpr int BrowserVerdictMilliseconds = 5000;

void ShowViewer(const QUrl& page, QWidget* parent) {
    THelpViewer* viewer = parent ? parent->findChild<THelpViewer*>() : nullptr;
    if (!viewer) {
        viewer = new THelpViewer(page, parent);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

} // namespace

THelpViewer::THelpViewer(const QUrl& page, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("帮助"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 640);
    Browser = new QTextBrowser;
    Browser->setOpenExternalLinks(true);
    if (QFileInfo::exists(page.toLocalFile()))
        Browser->setSource(page);
    else
        Browser->setPlainText(
            QStringLiteral("找不到帮助页面“%1”。程序可能没有完整安装。").arg(page.toLocalFile()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Browser);
    layout->addWidget(buttons);
}

void OpenHelpPage(const QUrl& page, const QString& browser, QWidget* parent) {
    if (browser.isEmpty()) {
        if (!QDesktopServices::openUrl(page)) ShowViewer(page, parent);
        return;
    }
    // Without a parent: a browser the launcher became outlives the window.
    auto* launcher = new QProcess;
    // A launcher still running after the verdict time is the browser showing the page;
    // how it ends later says nothing about the page.
    auto judged = std::make_shared<bool>(false);
    QTimer::singleShot(BrowserVerdictMilliseconds, launcher, [judged] { *judged = true; });
    const QPointer<QWidget> owner(parent);
    const auto fallBack = [page, owner, judged] {
        if (!*judged && owner) ShowViewer(page, owner);
        *judged = true;
    };
    QObject::connect(launcher, &QProcess::errorOccurred, launcher,
                     [launcher, fallBack](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         fallBack();
                         launcher->deleteLater();
                     });
    QObject::connect(launcher, &QProcess::finished, launcher,
                     [launcher, fallBack](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) fallBack();
                         launcher->deleteLater();
                     });
    launcher->start(browser, {page.toLocalFile()});
}
