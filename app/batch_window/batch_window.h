// The batch window: a table of documents (CSV or .xlsx, a row a document)
// made into the export's documents and the symbols' pictures in one go, for
// an office that issues many documents at a time. The table is read and the
// rows made on a worker thread, with progress and a Cancel; the report shows
// the rows that were not written first and is saved beside the files.
#pragma once

#include "batch_runner.h"
#include "office_register.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QWidget;
class TBatchReportModel;

inline constexpr char16_t BatchWindowTitle[] = u"批量生成";

class TBatchWindow : public QMainWindow {
    Q_OBJECT

public:
    // outputFolder: where the files go unless the user picks another.
    explicit TBatchWindow(const QString& outputFolder, QWidget* parent = nullptr);

    void SetTableFile(const QString& path);
    // Rows worked on at once; 0 (the default) is one a core.
    void SetThreadCount(unsigned threads) { FThreads = threads; }

    // With the choices made in the window. A batch that cannot begin (the
    // table cannot be read, its header names no field, the folder cannot be
    // made) is shown in a message box and leaves nothing.
    void StartBatch();
    void CancelBatch();
    // Registers every row written from now on as a sent document, in the
    // register opened; or in none.
    void UseRegister(std::unique_ptr<TOfficeRegister> office, std::string clerk);
    bool IsRunning() const { return FRunner.IsRunning(); }
    // In the order shown: not written, cancelled, written.
    const std::vector<TBatchRowResult>& Results() const;

    QLineEdit* TableEdit = nullptr;
    QPushButton* TableButton = nullptr;
    QComboBox* EncodingBox = nullptr;
    QLineEdit* FolderEdit = nullptr;
    QPushButton* FolderButton = nullptr;
    QCheckBox* DocxCheck = nullptr;
    QCheckBox* PngCheck = nullptr;
    QCheckBox* SvgCheck = nullptr;
    QCheckBox* PbmCheck = nullptr;
    QCheckBox* OverwriteCheck = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QProgressBar* ProgressBar = nullptr;
    // How the table was read, then how far the rows are.
    QLabel* TableLabel = nullptr;
    QLabel* ProgressLabel = nullptr;
    QTableView* ReportTable = nullptr;
    QLabel* SummaryLabel = nullptr;
    QPushButton* OpenFolderButton = nullptr;

signals:
    // The batch finished, was cancelled to its end, or could not begin.
    void BatchFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateWidgets();
    void ConnectRunner();
    void ChooseTable();
    void ChooseFolder();
    void OpenFolder() const;
    std::vector<TBatchFormat> Formats() const;
    // Start only with a table, a folder and a format, and not while running.
    void EnableControls();

    void TableRead(const QString& encoding, qsizetype rows);
    void ShowProgress(qsizetype done, qsizetype total);
    void Finished(const std::vector<TBatchRowResult>& results, const QString& report,
                  const QString& reportError);
    void Failed(const QString& message);
    // Asks whether to go on without the columns; runs again without them if so.
    void UnknownColumnsFound(const QStringList& names);
    void EndRun();
    // The rows written, registered; what the summary adds.
    QString RegisterWritten(const std::vector<TBatchRowResult>& results);

    TBatchReportModel* FModel = nullptr;
    std::unique_ptr<TOfficeRegister> FRegister;
    TRegisterOptions FRegisterOptions;
    QString FPendingTable; // of the run going on
    TBatchJob FPendingJob; // of the run going on, to run again without unknown columns
    QWidget* FOptions = nullptr; // what a run must not change under it
    unsigned FThreads = 0;
    bool FCancelling = false;
    QString FPendingFolder; // of the run going on
    QString FRunFolder;     // of the last run that finished
    QElapsedTimer FRowTime;
    // Last, so that it is destroyed first: it waits for the worker.
    TBatchRunner FRunner;
};
