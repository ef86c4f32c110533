// The main window: the table of document fields, the hidden barcode control
// that encodes the record, and the Help, export and Exit buttons.
#pragma once

#include "ui_Unit2d.h"

#include "document_fields.h"
#include "office_register.h"
#include "stamp_choice.h"
#include "word_wrappers.h"

#include <QChar>
#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAutomationServer;
class TBatchWindow;
class TRegisterWindow;
class TScanWindow;

class TForm2d : public QWidget, public Ui::TForm2d {
    Q_OBJECT

public:
    explicit TForm2d(QWidget* parent = nullptr);

    // The fourteen controls as GBK byte strings, memo lines joined by CR LF.
    // Throws Exception naming the field when a character has no GBK code.
    TDocumentFields ReadDocumentFields() const;

    void FormCreate();
    // Key press of ComboBox1 and ComboBox2: the typed character is discarded.
    void ComboBox1KeyPress(QObject* Sender, QChar& Key);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // Ctrl+R: the reading window, one at a time, raised when already open.
    void OpenScanWindow();
    // Ctrl+B: the batch window, in the same way.
    void OpenBatchWindow();
    // Ctrl+L: the register window (收发文登记簿), in the same way.
    void OpenRegisterWindow();
    // Ctrl+N: 条码编号 becomes the number after the last one the register
    // issued (its trailing digits counted on, the width kept).
    void FillNextBarcodeNumber();

    // Ctrl+O, or a .docx dropped on the window: the clerk's own official
    // document. The fields it states go into the controls, each marked with
    // the paragraph it was read from and how sure the reading is (tinted
    // unless certain, until the clerk edits it); the fields it does not state
    // go back to their start values, marked too; the barcode's own fields and
    // the custom field stay. Throws Exception for a file that cannot be read,
    // leaving the controls as they were.
    void OpenOfficialDocument();
    void LoadOfficialDocument(const QString& path);
    // The document the fields came from; empty when none was loaded.
    const QString& OfficialDocument() const { return FOfficialDocument; }
    // The symbol of the window's fields stamped into the loaded document,
    // as a new file beside it or over it; returns the file written.
    QString StampOfficialDocument(const TStampChoice& choice);

    // Asked after an export from a loaded document: where to put the
    // symbol, or nothing to leave the document alone. A dialog, by default.
    std::function<std::optional<TStampChoice>(const QString& document, const TStampChoice& last)>
        AskStamp;
    // Tells the clerk where the stamped document went. A message box, by default.
    std::function<void(const QString& message)> Inform;
    // Tells the clerk that the export's document was saved but nothing could
    // show it, and why. A TSavedDocumentBox, by default.
    std::function<void(const QString& path, const QString& reason)> InformSaved;
    // Asked before the export when a field holds what a receiving office
    // cannot read back as meant (FindFieldWarnings): true to go on. A
    // warning box whose default is not to, by default.
    std::function<bool(const QString& warning)> AskGoOn;

    // What BitBtn2 hands the help page to (see OpenHelpPage): xdg-open on the
    // free desktops, whose verdict Qt does not hear; Qt's choice elsewhere.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString HelpBrowser = QStringLiteral("xdg-open");
#else
    QString HelpBrowser;
#endif

    // Never connected: the export drives Word late-bound (see word_wrappers.h).
    TWordDocument WordDocument;
    TWordApplication WordApplication;

protected:
    // Makes BitBtn1 the default button for Enter in the single-line controls
    // and feeds typed characters of ComboBox1/2 to ComboBox1KeyPress.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The reading, batch and register windows belong to the program's window and close with it.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool DiscardsTyping(const QObject* control) const;
    // The control of a field, by the index of DocumentFieldInfos.
    QWidget* FieldControl(size_t field) const;
    void SetFieldText(size_t field, const QString& text);
    void MarkField(size_t field, const QColor& tint, const QString& note);
    void ClearFieldMarks();
    // The export itself: the symbol on the clipboard, the document, and
    // after it the register and the stamp.
    void ExportRecord(TAutomationServer& automation, TOfficeRegister* office,
                      const TNewEntry& sent, const TRegisterOptions& options);
    // "The text is too big", then in the clerk's words by how much and which
    // fields are the longest.
    QString TooBigMessage(const std::string& record) const;
    // Between the export's document and minimising: the stamp, if wanted.
    void OfferStamp();
    // Before the symbol goes out: the fields' warnings, if any, and whether
    // the clerk goes on.
    bool ConfirmFieldWarnings();
    // The register of the settings, or none when it cannot be opened (the
    // clerk is told, and the work goes on unregistered).
    std::unique_ptr<TOfficeRegister> OpenRegisterOrSay(const QString& consequence);
    // The document made from the window's fields, registered as sent; the
    // clerk is told when it cannot be.
    void RegisterSent(TOfficeRegister& office, const TNewEntry& sent, const TRegisterOptions& options);

    QPointer<TScanWindow> FScanWindow;
    QPointer<TBatchWindow> FBatchWindow;
    QPointer<TRegisterWindow> FRegisterWindow;
    QString FOfficialDocument;
    std::vector<QMetaObject::Connection> FMarkConnections;
};
