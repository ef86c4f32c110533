// The register window (收发文登记簿): the office's register of documents
// sent and received as a table that opens at once however long the
// register is, searched as the clerk types and by date and direction; 签收人
// and 办理情况 edited in place; an entry shown whole; the entries found
// exported as the ledger; and documents received registered from a
// handheld scanner that types into the window or sends on its serial port. A store that cannot be
// opened is named, and the window opens empty with its settings at hand.
#pragma once

#include "office_register.h"
#include "register_settings.h"
#include "register_table_model.h"
#include "serial_scanner.h"

#include <QMainWindow>
#include <QString>

#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

inline constexpr char16_t RegisterWindowTitle[] = u"收发文登记簿";

class TRegisterWindow : public QMainWindow {
    Q_OBJECT

public:
    // With the settings saved in the user's settings file.
    explicit TRegisterWindow(QWidget* parent = nullptr);
    TRegisterWindow(const TRegisterSettings& settings, QWidget* parent);

    // Opens the store the settings name and shows its entries.
    void ApplySettings(const TRegisterSettings& settings);
    const TRegisterSettings& Settings() const { return FSettings; }
    bool IsStoreOpen() const { return FModel->Register() != nullptr; }

    // The filter of the controls, now rather than when the typing pauses.
    void ApplyFilter();
    // Sets the date range to the month of its start, the month's ledger.
    void SelectWholeMonth();

    // Every entry the filter finds, fetched or not, as the ledger in order of
    // registration. Throw Exception naming the file; nothing is left of a
    // failed export.
    void ExportWorkbook(const QString& path) const;
    void ExportCsv(const QString& path) const;

    // What the scanner typed, registered as a document received.
    void RegisterTyped(const QString& typed);
    // A record from the scanner's serial port, registered as received.
    void RegisterFromPort(const QByteArray& record);
    // The record last found already registered, registered again as a repeat.
    void RegisterAgain();

    // The entry of a row, whole, in a dialog.
    void OpenEntry(int row);

    TRegisterTableModel* Model() const { return FModel; }

    QLineEdit* SearchEdit = nullptr;
    QComboBox* DirectionBox = nullptr;
    QCheckBox* DateCheck = nullptr;
    QDateEdit* FromEdit = nullptr;
    QDateEdit* ToEdit = nullptr;
    QPushButton* MonthButton = nullptr;
    QTableView* EntryTable = nullptr;
    QLabel* CountLabel = nullptr;
    QLineEdit* WedgeEdit = nullptr;
    // What became of the last scan: registered, a repeat, or not a record.
    QLabel* WedgeLabel = nullptr;
    QPushButton* AgainButton = nullptr;
    // The scanner's serial port: none, listening, or gone.
    QLabel* ScannerLabel = nullptr;
    QAction* ExportWorkbookAction = nullptr;
    QAction* ExportCsvAction = nullptr;
    QAction* RefreshAction = nullptr;
    QAction* SettingsAction = nullptr;

signals:
    // A message box was opened (non-modal to the application: tests and the
    // scanner's typing go on).
    void MessageShown(const QString& text);

private:
    void CreateActions();
    void CreateWidgets();
    void OpenStore();
    void EditSettings();
    void ExportAs(void (TRegisterWindow::*write)(const QString&) const, const QString& extension,
                  const QString& filter);
    std::vector<TRegisterEntry> FilteredEntries() const;
    void WedgeEntered();
    void RegisterScanned(const std::string& record, const QString& source);
    void OpenScannerPort();
    void ShowRegistration(const TRegisterOutcome& outcome);
    void ShowWedgeProblem(const QString& problem);
    void ShowError(const QString& text);
    void ShowCount();

    TRegisterSettings FSettings;
    TRegisterTableModel* FModel = nullptr;
    QTimer* FSearchTimer = nullptr;
    // A record typed up to a line break inside it, waiting for the rest.
    QString FWedgeTyped;
    // The record a scan found registered already, for 仍然登记.
    std::optional<std::string> FRepeated;
    QString FFolder; // where the save dialog opens
    TSerialScanner* FScanner = nullptr;
};
