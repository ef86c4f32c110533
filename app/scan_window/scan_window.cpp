/*
 * The reading window: scans opened, dropped or pasted become TScanInput values handed to a
 * TScanReader, whose signals come back on this thread and fill the table row by row. Each symbol
 * read is registered as received once UseRegister has given a register, and the outcome is kept on
 * its row. A run lasts from its first queued input until every input has reported or been dropped;
 * FRunInputs, FRunDone, FWaiting and FRunSymbols count it for the status line. Rows can be copied
 * as tab-separated text or saved as CSV or an Excel workbook.
 */
#include "scan_window.h"

#include "core_message.h"

#include "image_page.h"
#include "scan_table_model.h"
#include "scan_workbook.h"
#include "symbol_thumbnail.h"
#include "tab_separated_text.h"

#include "file_output.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>

namespace {

// Each suffix is listed in both cases, so the filter matches either spelling wherever the dialog
// compares case-sensitively.
const QString ScanFileFilter =
    QStringLiteral("扫描件 (*.png *.jpg *.jpeg *.tif *.tiff *.pdf *.PNG *.JPG *.JPEG *.TIF *.TIFF "
                   "*.PDF);;所有文件 (*)");
const QString PreviewHint = QStringLiteral("选中一行，这里显示条码在页面上的位置。");

// The file as messages name it: its name without the folders.
QString ShortName(const QString& name) {
    const QString file = QFileInfo(name).fileName();
    return file.isEmpty() ? name : file;
}

// QFile::encodeName gives the name in the file system's encoding, as the file writers take it.
std::filesystem::path PathOf(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// URLs that are not local files are skipped, so the list can be empty even when the data holds
// URLs.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// Pixel widths; a column must be one of the ledger's, and multi-line fields get the wider column.
int ColumnWidth(int column) {
    if (column == ScanFileColumn) return 160;
    if (column == ScanPageColumn) return 48;
    if (column == ScanProblemsColumn) return 280;
    return DocumentFieldInfos[FieldOfColumn(column)].MultiLine ? 220 : 110;
}

} // namespace

// FReader is built with default limits; the actions must exist before CreateWidgets and
// EnableActions, which use them.
TScanWindow::TScanWindow(QWidget* parent)
    : QMainWindow(parent), FModel(new TScanTableModel(this)),
      FFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
      FReader(TScanLimits{}) {
    setWindowTitle(QString::fromUtf16(ScanWindowTitle));
    setAcceptDrops(true);
    resize(1100, 700);
    CreateActions();
    CreateWidgets();
    ConnectReader();
    EnableActions();
}

void TScanWindow::CreateActions() {
    // handler is auto so that both member functions and lambdas can be connected.
    const auto action = [this](const QString& text, const QKeySequence& keys, auto handler) {
        auto* created = new QAction(text, this);
        created->setShortcut(keys);
        connect(created, &QAction::triggered, this, handler);
        return created;
    };
    OpenAction = action(QStringLiteral("打开…"), QKeySequence::Open, &TScanWindow::OpenFilesClick);
    PasteAction =
        action(QStringLiteral("粘贴"), QKeySequence::Paste, &TScanWindow::PasteFromClipboard);
    CopyAction = action(QStringLiteral("复制"), QKeySequence::Copy, &TScanWindow::CopySelectedRows);
    // The save actions pass the writer as a member pointer, so SaveAs handles the dialog and
    // errors the same way for both formats.
    SaveCsvAction = action(QStringLiteral("保存为CSV"), {}, [this] {
        SaveAs(&TScanWindow::SaveAsCsv, QStringLiteral("保存为CSV"), QStringLiteral("csv"),
               QStringLiteral("CSV 文件 (*.csv)"));
    });
    SaveWorkbookAction = action(QStringLiteral("保存为Excel"), {}, [this] {
        SaveAs(&TScanWindow::SaveAsWorkbook, QStringLiteral("保存为Excel"), QStringLiteral("xlsx"),
               QStringLiteral("Excel 工作簿 (*.xlsx)"));
    });
    RegisterAgainAction = action(QStringLiteral("仍然登记"), {}, &TScanWindow::RegisterSelectedAgain);
    RegisterAgainAction->setToolTip(
        QStringLiteral("把选中的重复公文再登记一次，标为重复登记"));
    OpenAction->setToolTip(
        QStringLiteral("打开扫描件（PNG、JPEG、TIFF、PDF），可多选；也可拖放到窗口"));
    PasteAction->setToolTip(QStringLiteral("读取剪贴板中的图片或文件"));
    CopyAction->setToolTip(QStringLiteral("复制选中的行（含标题行），可粘贴到电子表格"));

    QToolBar* tools = addToolBar(QStringLiteral("读取"));
    tools->setMovable(false);
    tools->addActions({OpenAction, PasteAction, CopyAction});
    tools->addSeparator();
    tools->addActions({SaveCsvAction, SaveWorkbookAction});
    tools->addSeparator();
    tools->addAction(RegisterAgainAction);
}

void TScanWindow::CreateWidgets() {
    ScanTable = new QTableView;
    ScanTable->setModel(FModel);
    // Whole-row selection makes selectedRows give each chosen row, which copying and 仍然登记 read.
    ScanTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ScanTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ScanTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScanTable->setWordWrap(false);
    ScanTable->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < ScanColumnCount; ++column)
        ScanTable->setColumnWidth(column, ColumnWidth(column));
    // The loop stops at ScanColumnCount, so the register column's width is set on its own.
    ScanTable->setColumnWidth(ScanRegisterColumn, 150);
    // Moving to another row shows that row's thumbnail.
    connect(ScanTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TScanWindow::ShowPreview);

    PreviewLabel = new QLabel(PreviewHint);
    PreviewLabel->setAlignment(Qt::AlignCenter);
    PreviewLabel->setWordWrap(true);
    // The label keeps room for a thumbnail even while it shows only the hint.
    PreviewLabel->setMinimumSize(ThumbnailBounds);
    auto* preview = new QGroupBox(QStringLiteral("条码位置"));
    (new QVBoxLayout(preview))->addWidget(PreviewLabel);

    MessageList = new QListWidget;
    MessageList->setWordWrap(true);
    auto* messages = new QGroupBox(QStringLiteral("消息"));
    (new QVBoxLayout(messages))->addWidget(MessageList);

    auto* lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(preview);
    lower->addWidget(messages);
    lower->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(ScanTable);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);

    ProgressLabel = new QLabel(QStringLiteral("打开、拖放或粘贴扫描件以读取公文条码。"));
    BusyBar = new QProgressBar;
    BusyBar->setRange(0, 0); // how long a file takes is not known in advance
    BusyBar->setMaximumWidth(160);
    BusyBar->hide();
    CancelButton = new QPushButton(QStringLiteral("取消"));
    CancelButton->setEnabled(false);
    connect(CancelButton, &QPushButton::clicked, this, &TScanWindow::CancelReading);
    auto* status = new QHBoxLayout;
    status->addWidget(ProgressLabel, 1);
    status->addWidget(BusyBar);
    status->addWidget(CancelButton);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(split, 1);
    layout->addLayout(status);
    setCentralWidget(central);
}

void TScanWindow::ConnectReader() {
    // Emitted on the worker thread: queued to this window's thread.
    connect(&FReader, &TScanReader::FileStarted, this, &TScanWindow::FileStarted);
    connect(&FReader, &TScanReader::PageStarted, this, &TScanWindow::PageStarted);
    connect(&FReader, &TScanReader::SymbolRead, this, &TScanWindow::SymbolRead);
    connect(&FReader, &TScanReader::FileRead, this, &TScanWindow::FileRead);
    connect(&FReader, &TScanReader::FileFailed, this, &TScanWindow::FileFailed);
}

const std::vector<TScanRow>& TScanWindow::Rows() const {
    return FModel->Rows();
}

// No picture: the reader opens each file by its name.
void TScanWindow::ReadFiles(const QStringList& paths) {
    std::vector<TScanInput> inputs;
    for (const QString& path : paths)
        inputs.push_back({path, std::nullopt});
    ReadInputs(std::move(inputs));
}

// A null image queues nothing; a good one is turned to gray here, before it is queued, so the
// worker reads only the gray page.
void TScanWindow::ReadPicture(const QImage& picture, const QString& name) {
    if (picture.isNull()) {
        ShowMessage(EMessage::Warning, QStringLiteral("“%1”不是可以读取的图片。").arg(name));
        return;
    }
    std::vector<TScanInput> inputs;
    inputs.push_back({name, GrayPageOf(picture)});
    ReadInputs(std::move(inputs));
}

// Inputs added during a run join its totals; otherwise they begin a new run with its counters
// reset. Example: three files read, then two more queued before the run ends, give "共 5 个".
void TScanWindow::ReadInputs(std::vector<TScanInput> inputs) {
    if (inputs.empty()) return;
    const int count = static_cast<int>(inputs.size());
    if (IsReading()) {
        FRunInputs += count;
    } else {
        FRunInputs = count;
        FRunDone = FRunSymbols = 0;
        FRunCancelled = false;
        BusyBar->show();
        CancelButton->setEnabled(true);
        ShowRunProgress(QStringLiteral("等待读取"));
    }
    // FWaiting counts inputs not yet reported or dropped; the run ends when it reaches zero.
    FWaiting += count;
    FReader.Read(std::move(inputs));
}

void TScanWindow::PasteFromClipboard() {
    if (!ReadMimeData(QApplication::clipboard()->mimeData(),
                      QString::fromUtf16(ClipboardPictureName)))
        ShowMessage(EMessage::Warning, QStringLiteral("剪贴板中没有图片或文件。"));
}

// Local files take precedence over an image in the same data; false when there is neither, so a
// paste can warn and a drop is not accepted.
bool TScanWindow::ReadMimeData(const QMimeData* mime, const QString& pictureName) {
    if (mime == nullptr) return false;
    const QStringList files = LocalFiles(mime);
    if (!files.isEmpty()) {
        ReadFiles(files);
        return true;
    }
    if (!mime->hasImage()) return false;
    ReadPicture(qvariant_cast<QImage>(mime->imageData()), pictureName);
    return true;
}

void TScanWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    // The drag is accepted only for data that ReadMimeData would read.
    if (!LocalFiles(mime).isEmpty() || mime->hasImage()) event->acceptProposedAction();
}

void TScanWindow::dropEvent(QDropEvent* event) {
    if (ReadMimeData(event->mimeData(), QString::fromUtf16(DroppedPictureName)))
        event->acceptProposedAction();
}

// Dropped inputs are counted done at once, since they will report nothing. The input being read
// still reports FileRead or FileFailed, so the run ends in InputDone. Example: four inputs with
// the first being read; the cancel drops three, leaving FWaiting 1 and FRunDone 3, and the label
// shows "正在取消".
void TScanWindow::CancelReading() {
    if (!IsReading()) return;
    FRunCancelled = true;
    const std::vector<QString> dropped = FReader.Cancel();
    if (!dropped.empty()) {
        QStringList names;
        for (const QString& name : dropped)
            names << QStringLiteral("“%1”").arg(ShortName(name));
        ShowMessage(EMessage::Warning, QStringLiteral("已取消，未读取：%1").arg(names.join(u'、')));
    }
    FWaiting -= static_cast<int>(dropped.size());
    FRunDone += static_cast<int>(dropped.size());
    if (FWaiting == 0)
        FinishRun();
    else
        ShowRunProgress(QStringLiteral("正在取消"));
}

void TScanWindow::FileStarted(const QString& name) {
    ShowRunProgress(QStringLiteral("正在读取“%1”").arg(ShortName(name)));
}

void TScanWindow::PageStarted(const QString& name, int page) {
    ShowRunProgress(
        QStringLiteral("正在读取“%1”第 %2 页").arg(ShortName(name), QString::number(page)));
}

// Takes ownership of the register; the clerk's name goes into the options of every registration,
// and 仍然登记 becomes available.
void TScanWindow::UseRegister(std::unique_ptr<TOfficeRegister> office, std::string clerk) {
    FRegister = std::move(office);
    FRegisterOptions.RegisteredBy = std::move(clerk);
    EnableActions();
}

// Without a register the row is left as it is. The record is registered as received, its source
// being the scan file and page.
void TScanWindow::Register(TScanRow& row, bool again) {
    if (!FRegister) return;
    const TNewEntry entry{TDirection::Received, row.Symbol.Record,
                          {TSourceKind::Scan, row.Symbol.File, row.Symbol.Page, 0}};
    TRegisterOptions options = FRegisterOptions;
    // again lets a repeat be registered as a new entry instead of being reported only.
    options.RegisterRepeats = again;
    try {
        row.Registration = FRegister->Register(std::span(&entry, 1), options).at(0);
        row.RegistrationError.clear();
    } catch (const std::exception& error) {
        row.RegistrationError = QString::fromUtf8(error.what());
        ShowMessage(EMessage::Error,
                    QStringLiteral("无法登记“%1”第 %2 页的公文：%3")
                        .arg(ShortName(QString::fromStdString(row.Symbol.File)))
                        .arg(row.Symbol.Page)
                        .arg(row.RegistrationError),
                    QString::fromStdString(row.Symbol.File));
    }
}

// Only rows whose outcome is a repeat are registered again; rows without an outcome, because there
// was no register or it failed, are skipped.
void TScanWindow::RegisterSelectedAgain() {
    for (const QModelIndex& selected : ScanTable->selectionModel()->selectedRows()) {
        const auto at = static_cast<size_t>(selected.row());
        // A copy is registered and then written back through SetRegistration, so the view updates
        // the cell.
        TScanRow row = FModel->Rows()[at];
        if (!row.Registration || row.Registration->Result == TRegistration::Registered) continue;
        Register(row, true);
        FModel->SetRegistration(at, row.Registration, row.RegistrationError);
    }
    EnableActions();
}

void TScanWindow::SymbolRead(const TScanRow& read) {
    const bool first = FModel->rowCount() == 0;
    TScanRow row = read;
    // Registered before the row is appended, so the row appears with its outcome already shown.
    Register(row, false);
    FModel->AppendRow(std::move(row));
    ++FRunSymbols;
    // The first row read shows where its symbol was, until the user picks another.
    if (first) ScanTable->selectRow(0);
    EnableActions();
}

// A stopped file says how many pages were read; a whole file without symbols is named, while one
// with symbols adds no message.
void TScanWindow::FileRead(const QString& name, int pages, int symbols, bool stopped) {
    if (stopped)
        ShowMessage(EMessage::Warning,
                    QStringLiteral("已取消：“%1”只读了前 %2 页。")
                        .arg(ShortName(name), QString::number(pages)),
                    name);
    else if (symbols == 0)
        ShowMessage(EMessage::Warning, QStringLiteral("“%1”中未找到条码。").arg(ShortName(name)),
                    name);
    InputDone();
}

void TScanWindow::FileFailed(const QString& name, const QString& error) {
    ShowMessage(EMessage::Error, ClerkReadFault(ShortName(name), error.toStdString()), name);
    InputDone();
}

void TScanWindow::InputDone() {
    // An input that Cancel dropped was counted off then and reports nothing.
    --FWaiting;
    ++FRunDone;
    if (FWaiting == 0) FinishRun();
}

// Called from InputDone, or from CancelReading when nothing is left to wait for.
void TScanWindow::FinishRun() {
    BusyBar->hide();
    CancelButton->setEnabled(false);
    ProgressLabel->setText((FRunCancelled ? QStringLiteral("已取消：%1 个文件，找到 %2 个条码。")
                                          : QStringLiteral("读取完毕：%1 个文件，找到 %2 个条码。"))
                               .arg(FRunInputs)
                               .arg(FRunSymbols));
    // Emitted once per run, after the final input is reported or dropped.
    emit ReadingFinished();
}

void TScanWindow::ShowRunProgress(const QString& what) {
    // One arg() call: a file named with %1 in it must stay as it is.
    ProgressLabel->setText(QStringLiteral("%1（第 %2 个，共 %3 个文件）…")
                               .arg(what, QString::number(std::min(FRunDone + 1, FRunInputs)),
                                    QString::number(FRunInputs)));
}

void TScanWindow::ShowPreview(const QModelIndex& current) {
    // Rows without a thumbnail, or no current row, bring the hint back.
    if (!current.isValid() || Rows()[static_cast<size_t>(current.row())].Thumbnail.isNull()) {
        PreviewLabel->setPixmap({});
        PreviewLabel->setText(PreviewHint);
        return;
    }
    PreviewLabel->setPixmap(
        QPixmap::fromImage(Rows()[static_cast<size_t>(current.row())].Thumbnail));
}

void TScanWindow::ShowMessage(EMessage kind, const QString& text, const QString& detail) {
    const QStyle::StandardPixmap icon = kind == EMessage::Error ? QStyle::SP_MessageBoxCritical
                                        : kind == EMessage::Warning
                                            ? QStyle::SP_MessageBoxWarning
                                            : QStyle::SP_MessageBoxInformation;
    auto* item = new QListWidgetItem(style()->standardIcon(icon), text);
    // The detail, such as the file's path, shows as the tooltip; without one the text itself does.
    item->setToolTip(detail.isEmpty() ? text : detail);
    MessageList->addItem(item);
    MessageList->scrollToBottom();
}

void TScanWindow::EnableActions() {
    const bool any = FModel->rowCount() > 0;
    CopyAction->setEnabled(any);
    SaveCsvAction->setEnabled(any);
    SaveWorkbookAction->setEnabled(any);
    // 仍然登记 needs both a register and at least one row.
    RegisterAgainAction->setEnabled(FRegister && any);
}

void TScanWindow::CopySelectedRows() const {
    // A std::set puts the rows in table order and once each, whatever order they were selected in.
    std::set<int> rows;
    for (const QModelIndex& index : ScanTable->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty()) return;
    std::vector<const TScannedSymbol*> symbols;
    for (const int row : rows)
        symbols.push_back(&Rows()[static_cast<size_t>(row)].Symbol);
    QApplication::clipboard()->setText(TabSeparatedText(symbols));
}

// The ledger writers take the symbols alone, without thumbnails or registration outcomes.
std::vector<TScannedSymbol> TScanWindow::Symbols() const {
    std::vector<TScannedSymbol> symbols;
    for (const TScanRow& row : Rows())
        symbols.push_back(row.Symbol);
    return symbols;
}

void TScanWindow::SaveAsCsv(const QString& path) const {
    WriteFileWhole(PathOf(path), ScanReportCsv(Symbols()), "the table");
}

void TScanWindow::SaveAsWorkbook(const QString& path) const {
    WriteScanWorkbook(PathOf(path), Symbols());
}

void TScanWindow::OpenFilesClick() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("打开扫描件"), FFolder, ScanFileFilter);
    if (files.isEmpty()) return;
    // The next open or save dialog starts in the folder of the first file chosen.
    FFolder = QFileInfo(files.front()).absolutePath();
    ReadFiles(files);
}

void TScanWindow::SaveAs(void (TScanWindow::*save)(const QString&) const, const QString& caption,
                         const QString& extension, const QString& filter) {
    QString path = QFileDialog::getSaveFileName(
        this, caption, FFolder + QStringLiteral("/公文条码.") + extension, filter);
    if (path.isEmpty()) return;
    // "报表" becomes "报表.csv", while "a.CSV" is kept as it is.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += u'.' + extension;
    FFolder = QFileInfo(path).absolutePath();
    try {
        (this->*save)(path);
        ShowMessage(EMessage::Information, QStringLiteral("已保存“%1”。").arg(path));
    } catch (const std::exception& error) {
        // A failed save opens a modal box; a saved file is noted only in the messages list.
        QMessageBox::critical(
            this, windowTitle(),
            QStringLiteral("无法保存“%1”。\n%2").arg(path, QString::fromUtf8(error.what())));
    }
}
