/*
 * Main window of the register: a filter bar over the paged table model, a count line, a
 * keyboard-wedge input box and a status line for a serial scanner. The constructor builds the
 * actions and widgets, then opens the store and the scanner port named by the settings, and
 * changing the settings repeats both. The filter controls build a TRegisterFilter and hand it to
 * the model, and exports list the whole filtered set in registration order. Scanned records,
 * whether typed or from the port, are registered as received documents through RegisterScanned.
 * Errors appear in non-blocking message boxes, while scanner problems go to the label beside the
 * input box.
 */
#include "register_window.h"

#include "entry_dialog.h"
#include "ledger_report.h"
#include "ledger_workbook.h"
#include "register_settings_dialog.h"
#include "store_location.h"
#include "wedge_record.h"

#include "file_output.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <span>
#include <utility>

namespace {

// The pause in typing after which the search runs.
constexpr int SearchDelayMilliseconds = 200;

// Used both for filter dates and for export file names, so both read yyyy-MM-dd.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

std::filesystem::path PathOf(const QString& name) {
    // encodeName converts the name to the local file-name encoding before the path is built.
    return QFile::encodeName(name).toStdString();
}

// The notes fit beside the rest in a window of an office screen's width.
int ColumnWidth(int column) {
    switch (column) {
    case RegisterIdColumn: return 48;
    case RegisterNumberColumn: return 80;
    case RegisterTimeColumn: return 118;
    case RegisterDirectionColumn: return 44;
    case RegisterBarcodeColumn: return 84;
    case RegisterUnitColumn:
    case RegisterDocumentNumberColumn: return 140;
    case RegisterTitleColumn: return 240;
    case RegisterSecrecyColumn: return 44;
    case RegisterUrgencyColumn: return 64;
    case RegisterDateColumn: return 76;
    default: return 70;
    }
}

// Gives the same text as the model's helper of this name, which is local to that file.
QString DirectionText(TDirection direction) {
    return direction == TDirection::Sent ? QStringLiteral("发文") : QStringLiteral("收文");
}

QString EntryName(const TRegisterEntry& entry) {
    return QStringLiteral("%1 %2（序号 %3）")
        .arg(DirectionText(entry.Direction), QString::fromStdString(LedgerNumber(entry)),
             QString::number(entry.Id));
}

// The store as the clerk gave it, without what a connection string may
// carry besides the server (a password).
QString StoreName(const QString& store) {
    // An empty store means the user's own file, so the count line and errors name its path. If
    // even that path cannot be found, a generic name is used.
    if (store.isEmpty()) {
        try {
            return QString::fromStdString(DefaultRegisterFile().string());
        } catch (const TStoreError&) {
            return QStringLiteral("本机登记簿文件");
        }
    }
    return IsPostgresStore(store.toStdString()) ? QStringLiteral("PostgreSQL 数据库") : store;
}

} // namespace

TRegisterWindow::TRegisterWindow(QWidget* parent)
    : TRegisterWindow(LoadRegisterSettings(), parent) {}

TRegisterWindow::TRegisterWindow(const TRegisterSettings& settings, QWidget* parent)
    : QMainWindow(parent), FSettings(settings), FModel(new TRegisterTableModel(this)),
      FFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
    setWindowTitle(QString::fromUtf16(RegisterWindowTitle));
    resize(1280, 720);
    // Actions come before widgets, and both before OpenStore. OpenStore enables the actions and
    // WedgeEdit, and the model reset it causes reaches ShowCount, which writes CountLabel.
    CreateActions();
    CreateWidgets();
    // Connected before OpenStore, so a failure while loading the first page is already shown.
    connect(FModel, &TRegisterTableModel::StoreFailed, this, [this](const QString& message) {
        ShowError(QStringLiteral("无法读取登记簿“%1”。\n%2").arg(StoreName(FSettings.Store), message));
    });
    connect(FModel, &TRegisterTableModel::NotesFailed, this, &TRegisterWindow::ShowError);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TRegisterWindow::ShowCount);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TRegisterWindow::ShowCount);
    OpenStore();
    OpenScannerPort();
}

void TRegisterWindow::CreateActions() {
    // The handler may be a member function pointer or a lambda; with this as context, the
    // connection goes when the window does.
    const auto action = [this](const QString& text, const QKeySequence& keys, auto handler) {
        auto* created = new QAction(text, this);
        created->setShortcut(keys);
        connect(created, &QAction::triggered, this, handler);
        return created;
    };
    ExportWorkbookAction = action(QStringLiteral("导出Excel…"), {}, [this] {
        ExportAs(&TRegisterWindow::ExportWorkbook, QStringLiteral("xlsx"),
                 QStringLiteral("Excel 工作簿 (*.xlsx)"));
    });
    ExportCsvAction = action(QStringLiteral("导出CSV…"), {}, [this] {
        ExportAs(&TRegisterWindow::ExportCsv, QStringLiteral("csv"), QStringLiteral("CSV 文件 (*.csv)"));
    });
    RefreshAction = action(QStringLiteral("刷新"), QKeySequence::Refresh, [this] { FModel->Refresh(); });
    SettingsAction = action(QStringLiteral("设置…"), {}, &TRegisterWindow::EditSettings);
    ExportWorkbookAction->setToolTip(QStringLiteral("把查到的全部条目导出为登记簿（Excel 工作簿）"));
    ExportCsvAction->setToolTip(QStringLiteral("把查到的全部条目导出为登记簿（CSV）"));
    RefreshAction->setToolTip(QStringLiteral("显示其他文书刚登记的条目"));
    SettingsAction->setToolTip(QStringLiteral("登记簿的位置和登记人"));

    QToolBar* tools = addToolBar(QStringLiteral("登记簿"));
    tools->setMovable(false);
    tools->addActions({ExportWorkbookAction, ExportCsvAction});
    tools->addSeparator();
    tools->addActions({RefreshAction, SettingsAction});
}

void TRegisterWindow::CreateWidgets() {
    SearchEdit = new QLineEdit;
    SearchEdit->setPlaceholderText(QStringLiteral("标题、发文单位、主送单位、文号或条码编号"));
    SearchEdit->setClearButtonEnabled(true);
    FSearchTimer = new QTimer(this);
    FSearchTimer->setSingleShot(true);
    FSearchTimer->setInterval(SearchDelayMilliseconds);
    connect(FSearchTimer, &QTimer::timeout, this, &TRegisterWindow::ApplyFilter);
    // Each keystroke restarts the single-shot timer, so the query runs once the clerk pauses for
    // SearchDelayMilliseconds.
    connect(SearchEdit, &QLineEdit::textChanged, FSearchTimer, qOverload<>(&QTimer::start));

    DirectionBox = new QComboBox;
    DirectionBox->addItems({QStringLiteral("全部"), QStringLiteral("收文"), QStringLiteral("发文")});
    // Index 0 means all directions; ApplyFilter maps 1 and 2 to received and sent.
    connect(DirectionBox, &QComboBox::currentIndexChanged, this, &TRegisterWindow::ApplyFilter);

    DateCheck = new QCheckBox(QStringLiteral("登记日期"));
    const QDate today = QDate::currentDate();
    // The range runs from the first of the current month to today, and stays disabled until the
    // date box is ticked.
    FromEdit = new QDateEdit(QDate(today.year(), today.month(), 1));
    ToEdit = new QDateEdit(today);
    for (QDateEdit* edit : {FromEdit, ToEdit}) {
        edit->setDisplayFormat(DateFormat);
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        connect(edit, &QDateEdit::dateChanged, this, &TRegisterWindow::ApplyFilter);
    }
    connect(DateCheck, &QCheckBox::toggled, this, [this](bool on) {
        FromEdit->setEnabled(on);
        ToEdit->setEnabled(on);
        ApplyFilter();
    });
    MonthButton = new QPushButton(QStringLiteral("整月"));
    MonthButton->setToolTip(QStringLiteral("起始日期所在的整个月：本月的登记簿"));
    connect(MonthButton, &QPushButton::clicked, this, &TRegisterWindow::SelectWholeMonth);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("查找：")));
    filters->addWidget(SearchEdit, 1);
    filters->addWidget(new QLabel(QStringLiteral("收/发：")));
    filters->addWidget(DirectionBox);
    filters->addSpacing(12);
    filters->addWidget(DateCheck);
    filters->addWidget(FromEdit);
    filters->addWidget(new QLabel(QStringLiteral("至")));
    filters->addWidget(ToEdit);
    filters->addWidget(MonthButton);

    EntryTable = new QTableView;
    EntryTable->setModel(FModel);
    EntryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    EntryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click or Enter opens the entry; the notes are edited by
    // double-click, F2 or typing into them.
    EntryTable->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    EntryTable->setWordWrap(false);
    EntryTable->verticalHeader()->hide();
    EntryTable->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < RegisterColumnCount; ++column)
        EntryTable->setColumnWidth(column, ColumnWidth(column));
    // Opens the entry of the activated row, whichever column was hit.
    connect(EntryTable, &QTableView::activated, this,
            [this](const QModelIndex& index) { OpenEntry(index.row()); });

    CountLabel = new QLabel;

    WedgeEdit = new QLineEdit;
    WedgeEdit->setPlaceholderText(QStringLiteral("光标放在这里，用扫描枪扫描收到公文上的条码"));
    connect(WedgeEdit, &QLineEdit::returnPressed, this, &TRegisterWindow::WedgeEntered);
    WedgeLabel = new QLabel;
    WedgeLabel->setWordWrap(true);
    // Selectable, so a problem or an entry number can be copied.
    WedgeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AgainButton = new QPushButton(QStringLiteral("仍然登记"));
    AgainButton->setToolTip(QStringLiteral("作为重复登记再登记一次"));
    // Shown only after a scan found a repeat; RegisterAgain and the next scan hide it.
    AgainButton->hide();
    connect(AgainButton, &QPushButton::clicked, this, &TRegisterWindow::RegisterAgain);
    auto* wedge = new QHBoxLayout;
    wedge->addWidget(new QLabel(QStringLiteral("扫描枪输入：")));
    wedge->addWidget(WedgeEdit, 2);
    wedge->addWidget(WedgeLabel, 3);
    wedge->addWidget(AgainButton);

    ScannerLabel = new QLabel;
    ScannerLabel->setWordWrap(true);
    ScannerLabel->hide();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(filters);
    layout->addWidget(EntryTable, 1);
    layout->addWidget(CountLabel);
    layout->addLayout(wedge);
    layout->addWidget(ScannerLabel);
    setCentralWidget(central);
}

void TRegisterWindow::OpenStore() {
    // Drops the old register first, so if opening fails the table is empty rather than still
    // showing the previous store.
    FModel->SetRegister(nullptr, {});
    std::unique_ptr<TOfficeRegister> office;
    try {
        office = OpenSettingsRegister(FSettings);
    } catch (const std::exception& error) {
        ShowError(QStringLiteral("无法打开登记簿“%1”，窗口中没有条目。可在“设置”中改用其他登记簿。\n%2")
                      .arg(StoreName(FSettings.Store), QString::fromUtf8(error.what())));
    }
    // Without a store, export, refresh and wedge input are disabled; Settings stays available so
    // another store can be chosen.
    for (QAction* action : {ExportWorkbookAction, ExportCsvAction, RefreshAction})
        action->setEnabled(office != nullptr);
    WedgeEdit->setEnabled(office != nullptr);
    // The clerk name goes into the options the model uses for note edits.
    FModel->SetRegister(std::move(office), {FSettings.Clerk.toStdString(), false, 0});
}

void TRegisterWindow::ApplySettings(const TRegisterSettings& settings) {
    FSettings = settings;
    OpenStore();
    OpenScannerPort();
}

void TRegisterWindow::EditSettings() {
    TRegisterSettingsDialog dialog(FSettings, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Saved before applied, so the settings persist even if the store or port then fails to open.
    SaveRegisterSettings(dialog.Settings());
    ApplySettings(dialog.Settings());
}

void TRegisterWindow::ApplyFilter() {
    // Stopping the timer keeps a pending search from running the same query again after a change
    // from another control.
    FSearchTimer->stop();
    TRegisterFilter filter;
    if (DirectionBox->currentIndex() == 1) filter.Direction = TDirection::Received;
    if (DirectionBox->currentIndex() == 2) filter.Direction = TDirection::Sent;
    if (DateCheck->isChecked()) {
        filter.From = FromEdit->date().toString(DateFormat).toStdString();
        filter.To = ToEdit->date().toString(DateFormat).toStdString();
    }
    // Trimmed, so surrounding spaces take no part in the search.
    filter.Text = SearchEdit->text().trimmed().toStdString();
    FModel->SetFilter(std::move(filter));
}

void TRegisterWindow::SelectWholeMonth() {
    const QDate from = FromEdit->date();
    // A From date in February of a leap year, for instance, gives the 1st to the 29th: the 1st
    // plus one month, less one day.
    const QDate first(from.year(), from.month(), 1);
    {
        // One query for the two dates.
        const QSignalBlocker fromBlocker(FromEdit);
        const QSignalBlocker toBlocker(ToEdit);
        const QSignalBlocker checkBlocker(DateCheck);
        FromEdit->setDate(first);
        ToEdit->setDate(first.addMonths(1).addDays(-1));
        // With toggled blocked, its handler does not run, so the date edits are enabled here by
        // hand.
        DateCheck->setChecked(true);
        FromEdit->setEnabled(true);
        ToEdit->setEnabled(true);
    }
    ApplyFilter();
}

void TRegisterWindow::ShowCount() {
    if (!IsStoreOpen()) {
        CountLabel->setText(QStringLiteral("未打开登记簿。"));
        return;
    }
    // Total is the count the filter found; the rows shown are those fetched so far, which grows as
    // the table scrolls.
    CountLabel->setText(QStringLiteral("共 %1 条，已显示 %2 条。登记簿：%3")
                            .arg(FModel->Total())
                            .arg(FModel->rowCount())
                            .arg(StoreName(FSettings.Store)));
}

std::vector<TRegisterEntry> TRegisterWindow::FilteredEntries() const {
    // The paper ledger's order, whatever the table shows first.
    TRegisterFilter filter = FModel->Filter();
    // Oldest first, with offset 0 and Limit -1 replacing the page bounds the model sets, so the
    // export does not depend on how far the table was scrolled.
    filter.Order = TRegisterOrder::Registered;
    filter.Descending = false;
    filter.Offset = 0;
    filter.Limit = -1;
    // With no store open, this returns no entries.
    return IsStoreOpen() ? FModel->Register()->List(filter) : std::vector<TRegisterEntry>{};
}

void TRegisterWindow::ExportWorkbook(const QString& path) const {
    WriteLedgerWorkbook(PathOf(path), FilteredEntries());
}

void TRegisterWindow::ExportCsv(const QString& path) const {
    WriteFileWhole(PathOf(path), LedgerCsv(FilteredEntries()), "the ledger");
}

void TRegisterWindow::ExportAs(void (TRegisterWindow::*write)(const QString&) const,
                               const QString& extension, const QString& filter) {
    // The default name adds the date range when one is set. The dialog starts in the last export
    // folder, which is first the Documents folder.
    QString name = QStringLiteral("收发文登记簿");
    if (DateCheck->isChecked())
        name += QStringLiteral(" %1至%2").arg(FromEdit->date().toString(DateFormat),
                                             ToEdit->date().toString(DateFormat));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出登记簿"),
                                                FFolder + u'/' + name + u'.' + extension, filter);
    if (path.isEmpty()) return;
    // A name typed without the extension, or with another one, gets it appended: report becomes
    // report.xlsx, while report.XLSX is kept.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += u'.' + extension;
    // Remembered even if the write then fails.
    FFolder = QFileInfo(path).absolutePath();
    try {
        (this->*write)(path);
        // Success is reported on the count line, which the next model reset overwrites.
        CountLabel->setText(QStringLiteral("已导出“%1”。").arg(path));
    } catch (const std::exception& error) {
        ShowError(QStringLiteral("无法导出“%1”。\n%2").arg(path, QString::fromUtf8(error.what())));
    }
}

void TRegisterWindow::WedgeEntered() {
    // Cleared at once, so the scanner's next line starts in an empty box.
    QString typed = WedgeEdit->text();
    WedgeEdit->clear();
    QString lost;
    // A keyboard-wedge scanner types a record's line breaks as Enter, so one record can arrive
    // over several calls; it is gathered in FWedgeTyped.
    if (!FWedgeTyped.isEmpty() && StartsRecord(typed)) {
        // A new record began: the one before lost its end.
        lost = QStringLiteral("上一次扫描的记录不完整（没有结尾“^|”），未登记。");
        FWedgeTyped.clear();
    }
    // Text that neither continues a record nor is itself unfinished skips the buffer and is
    // registered as typed.
    if (!FWedgeTyped.isEmpty() || IsUnfinishedRecord(typed)) {
        FWedgeTyped += typed;
        if (IsUnfinishedRecord(FWedgeTyped)) {
            // The Enter was a line break inside the record.
            FWedgeTyped += QStringLiteral("\r\n");
            WedgeLabel->setStyleSheet({});
            WedgeLabel->setText(lost + QStringLiteral("正在接收…"));
            return;
        }
        // Once complete, the gathered text becomes the record and the buffer is emptied.
        typed = std::exchange(FWedgeTyped, QString());
    }
    if (!typed.trimmed().isEmpty()) RegisterTyped(typed);
    // Added after registering because RegisterTyped rewrites the label; the lost-record note then
    // comes before the result.
    if (!lost.isEmpty()) WedgeLabel->setText(lost + WedgeLabel->text());
}

void TRegisterWindow::RegisterTyped(const QString& typed) {
    // A new scan forgets the last repeat, so the again button cannot register an older record.
    FRepeated.reset();
    AgainButton->hide();
    const TWedgeRecord record = WedgeRecord(typed);
    // WedgeRecord's problem text, if any, goes beside the box, and nothing is registered.
    if (!record.Problem.isEmpty()) {
        ShowWedgeProblem(record.Problem);
        return;
    }
    RegisterScanned(record.Record, {});
}

void TRegisterWindow::RegisterFromPort(const QByteArray& record) {
    FRepeated.reset();
    AgainButton->hide();
    // The port path is kept as the entry's source; a wedge scan passes an empty source.
    RegisterScanned(record.toStdString(), FSettings.ScannerPort);
}

void TRegisterWindow::RegisterScanned(const std::string& record, const QString& source) {
    if (!IsStoreOpen()) {
        ShowWedgeProblem(QStringLiteral("登记簿没有打开，扫描的公文未登记。"));
        return;
    }
    // Every scan registers a received document.
    const TNewEntry entry{TDirection::Received, record, {TSourceKind::Scanner, source.toStdString(), 0, 0}};
    try {
        const std::vector<TRegisterOutcome> outcomes = FModel->Register()->Register(
            std::span(&entry, 1), {FSettings.Clerk.toStdString(), false, 0});
        // Any result other than Registered keeps the record, so the clerk can register it again
        // with the again button.
        if (outcomes.front().Result != TRegistration::Registered) {
            FRepeated = record;
            // Heard at the counter: the clerk looks up from the paper.
            QApplication::beep();
        }
        ShowRegistration(outcomes.front());
    } catch (const std::exception& error) {
        ShowError(QStringLiteral("未能登记扫描的公文。\n%1").arg(QString::fromUtf8(error.what())));
    }
}

void TRegisterWindow::OpenScannerPort() {
    // The scanner object is created and connected once; later calls only close and reopen its
    // port.
    if (!FScanner) {
        FScanner = new TSerialScanner(this);
        connect(FScanner, &TSerialScanner::RecordArrived, this, &TRegisterWindow::RegisterFromPort);
        connect(FScanner, &TSerialScanner::Problem, this, &TRegisterWindow::ShowWedgeProblem);
        connect(FScanner, &TSerialScanner::Gone, this, [this](const QString& reason) {
            ScannerLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
            ScannerLabel->setText(QStringLiteral("扫描枪（%1）已断开：%2。接好后在“设置”中确定即可重新连接。")
                                      .arg(FSettings.ScannerPort, reason));
            QApplication::beep();
        });
    }
    // Closing first lets a changed or emptied port setting take effect, and the earlier red
    // styling is cleared.
    FScanner->Close();
    ScannerLabel->setStyleSheet({});
    if (FSettings.ScannerPort.isEmpty()) {
        ScannerLabel->clear();
        ScannerLabel->hide();
        return;
    }
    ScannerLabel->show();
    QString error;
    // A failure leaves the error in red on the label; the wedge box still works.
    if (!FScanner->Open(FSettings.ScannerPort, error)) {
        ScannerLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
        ScannerLabel->setText(QStringLiteral("无法打开扫描枪串口“%1”：%2").arg(FSettings.ScannerPort, error));
        return;
    }
    ScannerLabel->setText(QStringLiteral("扫描枪串口“%1”已连接：扫描的公文自动登记。").arg(FSettings.ScannerPort));
}

void TRegisterWindow::RegisterAgain() {
    AgainButton->hide();
    if (!FRepeated || !IsStoreOpen()) return;
    // exchange empties FRepeated, so a second click registers nothing more.
    const TNewEntry entry{TDirection::Received, *std::exchange(FRepeated, std::nullopt),
                          {TSourceKind::Scanner, {}, 0, 0}};
    try {
        // The options differ from a normal scan only in the second field, which is true here.
        ShowRegistration(FModel->Register()->Register(std::span(&entry, 1),
                                             {FSettings.Clerk.toStdString(), true, 0})
                             .front());
    } catch (const std::exception& error) {
        ShowError(QStringLiteral("未能登记扫描的公文。\n%1").arg(QString::fromUtf8(error.what())));
    }
}

void TRegisterWindow::ShowRegistration(const TRegisterOutcome& outcome) {
    const TRegisterEntry& entry = outcome.Entry;
    if (outcome.Result == TRegistration::Registered) {
        WedgeLabel->setStyleSheet({});
        WedgeLabel->setText(QStringLiteral("已登记：%1").arg(EntryName(entry)));
    } else {
        WedgeLabel->setStyleSheet(QStringLiteral("color: #a05a00;"));
        WedgeLabel->setText(QStringLiteral("重复：登记簿中已有 %1，未再登记。").arg(EntryName(entry)));
        AgainButton->show();
    }
    // Refresh reloads from the first page so the new entry appears. RowOf finds it only if it is
    // among the rows fetched and passes the current filter.
    FModel->Refresh();
    // The entry registered, or the one it repeats, is the row selected.
    const int row = FModel->RowOf(entry.Id);
    if (row >= 0) EntryTable->selectRow(row);
    // Focus returns to the box so the next wedge scan is typed there.
    WedgeEdit->setFocus();
}

void TRegisterWindow::ShowWedgeProblem(const QString& problem) {
    // Beside the box, not in a message box: the scanner's next document
    // would be typed into the box.
    WedgeLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    WedgeLabel->setText(problem);
    QApplication::beep();
    WedgeEdit->setFocus();
}

void TRegisterWindow::OpenEntry(int row) {
    if (!IsStoreOpen() || row < 0 || row >= FModel->rowCount()) return;
    // A reference into the model's rows; the dialog is built before anything reloads them.
    const TRegisterEntry& entry = FModel->EntryAt(row);
    std::vector<THistoryItem> history;
    try {
        history = FModel->Register()->History(entry.Id);
    } catch (const std::exception& error) {
        // A history that cannot be read still lets the entry open, with an empty history.
        ShowError(QStringLiteral("无法读取序号 %1 的修改记录。\n%2")
                      .arg(QString::number(entry.Id), QString::fromUtf8(error.what())));
    }
    auto* dialog = new TEntryDialog(entry, history, this);
    // Opened without blocking, and deleted when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TRegisterWindow::ShowError(const QString& text) {
    // Window-modal without a loop of its own: the window's callers (and a
    // scanner typing the next document) are not held up by the box.
    auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    // MessageShown carries the same text once the box is open.
    emit MessageShown(text);
}
