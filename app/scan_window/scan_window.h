// The reading window: the office that receives the paper reads the document
// barcodes of scans, PDFs and pasted pictures into a table, and copies or
// saves it for its ledger. Reading runs on a worker thread; rows appear as
// pages are read, and a file that cannot be read is reported by name while
// the others are read.
#pragma once

#include "office_register.h"
#include "scan_reader.h"
#include "scan_row.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QImage;
class QLabel;
class QListWidget;
class QMimeData;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QTableView;
class TScanTableModel;

inline constexpr char16_t ScanWindowTitle[] = u"读取公文条码";
// The names of pictures that come without a file.
inline constexpr char16_t ClipboardPictureName[] = u"剪贴板";
inline constexpr char16_t DroppedPictureName[] = u"拖放的图片";

class TScanWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit TScanWindow(QWidget* parent = nullptr);

    // Queued behind what is being read, in the order given.
    void ReadFiles(const QStringList& paths);
    void ReadPicture(const QImage& picture, const QString& name);
    // Ctrl+V: files copied in a file manager, else a picture.
    void PasteFromClipboard();
    // Ctrl+C: the selected rows and the header as tab-separated text.
    void CopySelectedRows() const;
    // Stops after the page being read; files waiting are not read.
    void CancelReading();
    // Throw Exception naming the file; nothing is left of a failed save.
    void SaveAsCsv(const QString& path) const;
    void SaveAsWorkbook(const QString& path) const;

    // Registers every symbol read from now on as a received document, in the
    // register opened; or in none. Throws TStoreError when it cannot be opened.
    void UseRegister(std::unique_ptr<TOfficeRegister> office, std::string clerk);
    // The selected rows the register already had, registered anyway, each
    // marked as repeating its entry.
    void RegisterSelectedAgain();

    bool IsReading() const { return FWaiting > 0; }
    const std::vector<TScanRow>& Rows() const;

    QTableView* ScanTable = nullptr;
    // The selected row's symbol where it lies on its page.
    QLabel* PreviewLabel = nullptr;
    // Files that could not be read, or held no symbol, or were cancelled.
    QListWidget* MessageList = nullptr;
    QLabel* ProgressLabel = nullptr;
    QProgressBar* BusyBar = nullptr;
    QPushButton* CancelButton = nullptr;
    QAction* OpenAction = nullptr;
    QAction* PasteAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* SaveCsvAction = nullptr;
    QAction* SaveWorkbookAction = nullptr;
    QAction* RegisterAgainAction = nullptr;

signals:
    // Everything queued was read, failed or was cancelled.
    void ReadingFinished();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class EMessage { Error, Warning, Information };

    void CreateActions();
    void CreateWidgets();
    void ConnectReader();

    void OpenFilesClick();
    // Asks where, adds the extension when missing, and shows a failure in a box.
    void SaveAs(void (TScanWindow::*save)(const QString&) const, const QString& caption,
                const QString& extension, const QString& filter);
    // Reads files or a picture from a paste or a drop; false when it holds neither.
    bool ReadMimeData(const QMimeData* mime, const QString& pictureName);
    void ReadInputs(std::vector<TScanInput> inputs);

    void FileStarted(const QString& name);
    void PageStarted(const QString& name, int page);
    void SymbolRead(const TScanRow& row);
    void FileRead(const QString& name, int pages, int symbols, bool stopped);
    void FileFailed(const QString& name, const QString& error);
    void InputDone();
    void FinishRun();

    void ShowPreview(const QModelIndex& current);
    void ShowMessage(EMessage kind, const QString& text, const QString& detail = {});
    void ShowRunProgress(const QString& what);
    void EnableActions();
    std::vector<TScannedSymbol> Symbols() const;

    void Register(TScanRow& row, bool again);

    TScanTableModel* FModel = nullptr;
    std::unique_ptr<TOfficeRegister> FRegister;
    TRegisterOptions FRegisterOptions;
    int FWaiting = 0; // inputs queued whose end has not arrived
    // The run: from reading something while idle to having read everything.
    int FRunInputs = 0;
    int FRunDone = 0;
    int FRunSymbols = 0;
    bool FRunCancelled = false;
    QString FFolder; // where the file dialogs open
    // Last, so that it is destroyed first: it waits for the worker.
    TScanReader FReader;
};
