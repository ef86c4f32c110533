// Help where no browser can be started: the offline page in a window of the
// program's own. Its text browser follows the page's own links.
#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

class THelpViewer : public QDialog {
    Q_OBJECT

public:
    THelpViewer(const QUrl& page, QWidget* parent = nullptr);

    QTextBrowser* Browser;
};

// Opens the page in the desktop's browser and, when none can be started, in a
// THelpViewer of `parent`. `browser` is the program handed the page, whose
// failure to start or failing exit means no browser showed it; empty asks Qt
// (QDesktopServices), whose false means the same.
void OpenHelpPage(const QUrl& page, const QString& browser, QWidget* parent);
