// The information that a document was saved but not opened: where it is, why
// nothing showed it, and two ways on (its folder, or its path to paste into a
// word processor). Not an error: the document is whole and the export done.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

class TSavedDocumentBox : public QDialog {
    Q_OBJECT

public:
    TSavedDocumentBox(const QString& path, const QString& reason, QWidget* parent = nullptr);

    // Opens the document's folder; the desktop's file manager, by default.
    // False when nothing could.
    std::function<bool(const QUrl& folder)> OpenFolder;

    QLabel* Message;
    QPushButton* OpenFolderButton;
    // Puts the path on the clipboard; the box stays, as it does for the folder.
    QPushButton* CopyPathButton;
    QPushButton* OkButton;
};
