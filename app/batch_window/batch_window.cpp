/*
 * The batch window: the clerk picks a table, its CSV encoding, an output folder and the formats,
 * starts a run on a TBatchRunner, and sees the progress, a sorted table of results and a summary.
 * StartBatch keeps the job, the folder and the table path as pending. The runner's signals then
 * drive TableRead, ShowProgress and one of Finished, Failed or UnknownColumnsFound;
 * UnknownColumnsFound may restart the kept job with the unknown columns ignored. Each of these
 * ends through EndRun, and EnableControls works out every control's state from IsRunning, the two
 * paths, the checked formats and the last run's folder. When a register has been given, written
 * rows are also entered in it.
 */
#include "batch_window.h"

#include "batch_pace.h"
#include "batch_report_model.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

namespace {

const QString TableFileFilter = QStringLiteral("表格 (*.csv *.xlsx *.CSV *.XLSX);;所有文件 (*)");

// encodeName gives the name in the local 8-bit file name encoding, and those bytes are handed to
// std::filesystem as a narrow string.
std::filesystem::path PathOf(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// Returns the first local file among the URLs, skipping non-local ones. A null mime or no local
// file gives an empty string, which both drag handlers treat as nothing to take.
QString FirstLocalFile(const QMimeData* mime) {
    if (mime == nullptr) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

// ReadTableFile's names for what it read, as the window says them.
QString EncodingText(const QString& encoding) {
    // Any other name is shown as is, for example "GBK".
    if (encoding == QLatin1String("UTF-8 with BOM")) return QStringLiteral("UTF-8（带 BOM）");
    if (encoding == QLatin1String("xlsx")) return QStringLiteral("Excel 工作簿");
    return encoding;
}

// An empty bar without a count for a table without rows: a range of 0 to 0
// would show the busy bar.
void ShowRows(QProgressBar* bar, qsizetype done, qsizetype total) {
    bar->setTextVisible(total > 0);
    // The maximum is kept at 1 or more. For example, a total of 0 gives a range of 0 to 1 at value
    // 0, with the text hidden: an empty bar.
    bar->setRange(0, std::max(1, static_cast<int>(total)));
    bar->setValue(static_cast<int>(done));
}

// Each status is counted once, and counts of zero are left out. For example, 8 written, 0 failed
// and 2 cancelled give "已生成 8 行，2 行已取消".
QString SummaryText(const std::vector<TBatchRowResult>& results) {
    qsizetype written = 0;
    qsizetype failed = 0;
    qsizetype cancelled = 0;
    for (const TBatchRowResult& result : results) {
        switch (result.Status) {
        case TBatchStatus::Written:
            ++written;
            break;
        case TBatchStatus::Failed:
            ++failed;
            break;
        case TBatchStatus::Cancelled:
            ++cancelled;
            break;
        }
    }
    QString text = QStringLiteral("已生成 %1 行").arg(written);
    if (failed > 0) text += QStringLiteral("，%1 行未生成").arg(failed);
    if (cancelled > 0) text += QStringLiteral("，%1 行已取消").arg(cancelled);
    return text;
}

} // namespace

TBatchWindow::TBatchWindow(const QString& outputFolder, QWidget* parent)
    : QMainWindow(parent), FModel(new TBatchReportModel(this)) {
    setWindowTitle(QString::fromUtf16(BatchWindowTitle));
    setAcceptDrops(true);
    resize(900, 640);
    CreateWidgets();
    // Set after the textChanged connections exist, so this change already runs EnableControls.
    FolderEdit->setText(QDir::toNativeSeparators(outputFolder));
    ConnectRunner();
    // Sets the first control states, whatever the folder text turned out to be.
    EnableControls();
}

void TBatchWindow::CreateWidgets() {
    TableEdit = new QLineEdit;
    TableEdit->setPlaceholderText(QStringLiteral("CSV 或 Excel（.xlsx）表格，也可拖放到窗口"));
    TableEdit->setToolTip(
        QStringLiteral("第一行为字段名，如“条码编号”“发文单位”；每行生成一份公文"));
    TableButton = new QPushButton(QStringLiteral("选择…"));
    connect(TableButton, &QPushButton::clicked, this, &TBatchWindow::ChooseTable);
    auto* table = new QHBoxLayout;
    table->addWidget(TableEdit, 1);
    table->addWidget(TableButton);

    EncodingBox = new QComboBox;
    // Each item carries its TTextEncoding as int data, which StartBatch casts back; the item order
    // only affects what is shown.
    EncodingBox->addItem(QStringLiteral("自动识别"), static_cast<int>(TTextEncoding::Detect));
    EncodingBox->addItem(QStringLiteral("UTF-8"), static_cast<int>(TTextEncoding::Utf8));
    EncodingBox->addItem(QStringLiteral("GBK"), static_cast<int>(TTextEncoding::Gbk));
    EncodingBox->setToolTip(QStringLiteral("只用于 CSV 表格；Excel 工作簿不需要选择"));

    FolderEdit = new QLineEdit;
    FolderButton = new QPushButton(QStringLiteral("选择…"));
    connect(FolderButton, &QPushButton::clicked, this, &TBatchWindow::ChooseFolder);
    auto* folder = new QHBoxLayout;
    folder->addWidget(FolderEdit, 1);
    folder->addWidget(FolderButton);

    DocxCheck = new QCheckBox(QStringLiteral("Word 文档 (.docx)"));
    // Checked by default, so Start can be enabled once both paths are filled in.
    DocxCheck->setChecked(true);
    PngCheck = new QCheckBox(QStringLiteral("PNG 图片"));
    SvgCheck = new QCheckBox(QStringLiteral("SVG 矢量图"));
    PbmCheck = new QCheckBox(QStringLiteral("PBM"));
    auto* formats = new QHBoxLayout;
    for (QCheckBox* check : {DocxCheck, PngCheck, SvgCheck, PbmCheck})
        formats->addWidget(check);
    formats->addStretch(1);

    OverwriteCheck = new QCheckBox(QStringLiteral("覆盖同名文件"));
    OverwriteCheck->setToolTip(
        QStringLiteral("不选时，输出文件夹中已有同名文件的行不生成，并在报告中说明"));

    // The options sit in one widget, so EnableControls can disable them all together during a run.
    FOptions = new QWidget;
    auto* form = new QFormLayout(FOptions);
    form->setContentsMargins(0, 0, 0, 0);
    // The paths take the width; the encoding list stays as wide as its items.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(QStringLiteral("表格文件："), table);
    form->addRow(QStringLiteral("CSV 编码："), EncodingBox);
    form->addRow(QStringLiteral("输出文件夹："), folder);
    form->addRow(QStringLiteral("格式："), formats);
    form->addRow(QString(), OverwriteCheck);

    StartButton = new QPushButton(QStringLiteral("开始"));
    StartButton->setDefault(true);
    connect(StartButton, &QPushButton::clicked, this, &TBatchWindow::StartBatch);
    CancelButton = new QPushButton(QStringLiteral("取消"));
    connect(CancelButton, &QPushButton::clicked, this, &TBatchWindow::CancelBatch);
    ProgressBar = new QProgressBar;
    // %v and %m are the bar's value and maximum, for example "120 / 1000 行".
    ProgressBar->setFormat(QStringLiteral("%v / %m 行"));
    ShowRows(ProgressBar, 0, 0);
    auto* run = new QHBoxLayout;
    run->addWidget(StartButton);
    run->addWidget(CancelButton);
    run->addWidget(ProgressBar, 1);

    TableLabel = new QLabel;
    ProgressLabel = new QLabel;
    auto* labels = new QHBoxLayout;
    labels->addWidget(TableLabel, 1);
    labels->addWidget(ProgressLabel);

    ReportTable = new QTableView;
    ReportTable->setModel(FModel);
    ReportTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ReportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ReportTable->setWordWrap(false);
    ReportTable->verticalHeader()->hide();
    // The last column, the message, takes the remaining width.
    ReportTable->horizontalHeader()->setStretchLastSection(true);
    ReportTable->setColumnWidth(BatchRowColumn, 60);
    ReportTable->setColumnWidth(BatchNumberColumn, 150);
    ReportTable->setColumnWidth(BatchStatusColumn, 70);
    ReportTable->setColumnWidth(BatchFilesColumn, 240);

    SummaryLabel = new QLabel;
    OpenFolderButton = new QPushButton(QStringLiteral("打开输出文件夹"));
    connect(OpenFolderButton, &QPushButton::clicked, this, &TBatchWindow::OpenFolder);
    auto* summary = new QHBoxLayout;
    summary->addWidget(SummaryLabel, 1);
    summary->addWidget(OpenFolderButton);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(FOptions);
    layout->addLayout(run);
    layout->addLayout(labels);
    layout->addWidget(ReportTable, 1);
    layout->addLayout(summary);
    setCentralWidget(central);

    // Start's enabled state depends on these fields and boxes, so every change works it out again.
    for (QLineEdit* edit : {TableEdit, FolderEdit})
        connect(edit, &QLineEdit::textChanged, this, &TBatchWindow::EnableControls);
    for (QCheckBox* check : {DocxCheck, PngCheck, SvgCheck, PbmCheck})
        connect(check, &QCheckBox::toggled, this, &TBatchWindow::EnableControls);
}

void TBatchWindow::ConnectRunner() {
    // The runner emits on this window's thread.
    connect(&FRunner, &TBatchRunner::TableRead, this, &TBatchWindow::TableRead);
    connect(&FRunner, &TBatchRunner::Progress, this, &TBatchWindow::ShowProgress);
    connect(&FRunner, &TBatchRunner::Finished, this, &TBatchWindow::Finished);
    connect(&FRunner, &TBatchRunner::Failed, this, &TBatchWindow::Failed);
    connect(&FRunner, &TBatchRunner::UnknownColumns, this, &TBatchWindow::UnknownColumnsFound);
}

void TBatchWindow::SetTableFile(const QString& path) {
    TableEdit->setText(QDir::toNativeSeparators(path));
}

const std::vector<TBatchRowResult>& TBatchWindow::Results() const {
    return FModel->Results();
}

std::vector<TBatchFormat> TBatchWindow::Formats() const {
    std::vector<TBatchFormat> formats;
    if (DocxCheck->isChecked()) formats.push_back(TBatchFormat::Docx);
    if (PngCheck->isChecked()) formats.push_back(TBatchFormat::Png);
    if (SvgCheck->isChecked()) formats.push_back(TBatchFormat::Svg);
    if (PbmCheck->isChecked()) formats.push_back(TBatchFormat::Pbm);
    return formats;
}

void TBatchWindow::EnableControls() {
    // The one place that decides enabled states. Call it after anything that changes the running
    // state, FCancelling, the paths, the formats or FRunFolder.
    const bool running = IsRunning();
    FOptions->setEnabled(!running);
    StartButton->setEnabled(!running && !TableEdit->text().trimmed().isEmpty() &&
                            !FolderEdit->text().trimmed().isEmpty() && !Formats().empty());
    // Cancel can be used once per run: after a click it stays disabled until EndRun.
    CancelButton->setEnabled(running && !FCancelling);
    // Needs a finished run: only Finished sets FRunFolder.
    OpenFolderButton->setEnabled(!running && !FRunFolder.isEmpty());
}

void TBatchWindow::StartBatch() {
    // Applies the button's own conditions, so a call while running or with a field missing does
    // nothing.
    if (!StartButton->isEnabled()) return;
    TBatchJob job;
    job.Table = PathOf(QDir::fromNativeSeparators(TableEdit->text().trimmed()));
    job.Encoding = static_cast<TTextEncoding>(EncodingBox->currentData().toInt());
    const QString folder = QDir::fromNativeSeparators(FolderEdit->text().trimmed());
    job.Options.OutputFolder = PathOf(folder);
    job.Options.Formats = Formats();
    job.Options.Overwrite = OverwriteCheck->isChecked();
    job.Options.Threads = FThreads;
    // The run's start time; the runner names the report file from it.
    job.Options.Now = std::time(nullptr);

    // Cleared so the open-folder button stays off during this run; the folder becomes the run
    // folder only in Finished.
    FRunFolder.clear();
    FPendingFolder = folder;
    // Kept as text for the register's source entries in RegisterWritten.
    FPendingTable = QDir::fromNativeSeparators(TableEdit->text().trimmed());
    FCancelling = false;
    FModel->SetResults({});
    SummaryLabel->clear();
    TableLabel->setText(QStringLiteral("正在读取表格…"));
    ProgressLabel->clear();
    // Busy until the rows are counted.
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 0);
    // A copy is kept so UnknownColumnsFound can run the same job again with unknown columns
    // ignored.
    FPendingJob = job;
    FRunner.Start(std::move(job));
    EnableControls();
}

void TBatchWindow::CancelBatch() {
    if (!IsRunning() || FCancelling) return;
    FCancelling = true;
    // Only sets the runner's flag; the run still goes on to Finished, with the rows not yet begun
    // cancelled.
    FRunner.Cancel();
    ProgressLabel->setText(QStringLiteral("正在取消…"));
    EnableControls();
}

void TBatchWindow::TableRead(const QString& encoding, qsizetype rows) {
    TableLabel->setText(
        QStringLiteral("读取为 %1，共 %2 行").arg(EncodingText(encoding)).arg(rows));
    ShowRows(ProgressBar, 0, rows);
    // The rate timer starts once the rows are counted, so reading the table does not count as row
    // time.
    FRowTime.start();
    // While cancelling, the pace text is held back so "正在取消…" stays in view.
    if (!FCancelling) ProgressLabel->setText(BatchPaceText(0, rows, 0));
}

void TBatchWindow::ShowProgress(qsizetype done, qsizetype total) {
    ShowRows(ProgressBar, done, total);
    if (!FCancelling) ProgressLabel->setText(BatchPaceText(done, total, FRowTime.elapsed()));
}

void TBatchWindow::Finished(const std::vector<TBatchRowResult>& results, const QString& report,
                            const QString& reportError) {
    // The pending folder becomes the run folder only here, so a run that failed or was refused
    // leaves the open-folder button disabled.
    FRunFolder = FPendingFolder;
    FModel->SetResults(results);
    ReportTable->scrollToTop();
    // The register's text is appended, for example "已生成 8 行，已登记 8 份发文".
    SummaryLabel->setText(SummaryText(results) + RegisterWritten(results));
    SummaryLabel->setToolTip(report.isEmpty() ? QString()
                                              : QStringLiteral("报告：%1").arg(QDir::toNativeSeparators(report)));
    ShowRows(ProgressBar, static_cast<qsizetype>(results.size()),
             static_cast<qsizetype>(results.size()));
    // A cancelled run says so. A finished one passes done equal to total, for which BatchPaceText
    // gives only "已完成 N / N 行", without a rate.
    ProgressLabel->setText(FCancelling ? QStringLiteral("已取消")
                                       : BatchPaceText(static_cast<qsizetype>(results.size()),
                                                       static_cast<qsizetype>(results.size()),
                                                       FRowTime.elapsed()));
    // The controls are back before the report warning box opens.
    EndRun();
    if (!reportError.isEmpty())
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("报告未能保存。\n%1").arg(reportError));
    emit BatchFinished();
}

void TBatchWindow::UseRegister(std::unique_ptr<TOfficeRegister> office, std::string clerk) {
    // Takes ownership of the register; the clerk goes into the options passed to every Register
    // call.
    FRegister = std::move(office);
    FRegisterOptions.RegisteredBy = std::move(clerk);
}

QString TBatchWindow::RegisterWritten(const std::vector<TBatchRowResult>& results) {
    // Without a register, nothing is added to the summary.
    if (!FRegister) return {};
    std::vector<TNewEntry> sent;
    for (const TBatchRowResult& result : results) {
        if (result.Status != TBatchStatus::Written) continue;
        // Each written row becomes a sent entry with its record, and a batch source of the table
        // path and the row number.
        sent.push_back({TDirection::Sent, result.Record,
                        {TSourceKind::Batch, FPendingTable.toStdString(), 0, static_cast<int64_t>(result.Row)}});
    }
    if (sent.empty()) return {};
    try {
        qsizetype registered = 0;
        QStringList issued;
        // Every outcome other than Registered counts as already present, and at most five of their
        // ledger numbers are listed. For example, 12 sent and 5 registered give 7 repeated: five
        // numbers are shown, followed by "等".
        for (const TRegisterOutcome& outcome : FRegister->Register(sent, FRegisterOptions)) {
            if (outcome.Result == TRegistration::Registered) {
                ++registered;
            } else if (issued.size() < 5) {
                issued << QString::fromStdString(LedgerNumber(outcome.Entry));
            }
        }
        QString text = QStringLiteral("，已登记 %1 份发文").arg(registered);
        const qsizetype repeated = static_cast<qsizetype>(sent.size()) - registered;
        if (repeated > 0) {
            text += QStringLiteral("，%1 份登记簿中已有（见 %2%3）")
                        .arg(repeated)
                        .arg(issued.join(QStringLiteral("、")))
                        .arg(repeated > issued.size() ? QStringLiteral("等") : QString());
        }
        return text;
    } catch (const std::exception& error) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("文件已生成，但未能登记。\n%1").arg(QString::fromUtf8(error.what())));
        return QStringLiteral("，未登记");
    }
}

void TBatchWindow::Failed(const QString& message) {
    TableLabel->clear();
    ProgressLabel->clear();
    ShowRows(ProgressBar, 0, 0);
    EndRun();
    QMessageBox::critical(this, windowTitle(), QStringLiteral("无法批量生成。\n%1").arg(message));
    emit BatchFinished();
}

void TBatchWindow::UnknownColumnsFound(const QStringList& names) {
    QStringList quoted;
    // A blank header is described as a column without a name, rather than shown as empty quotes.
    for (const QString& name : names)
        quoted << (name.trimmed().isEmpty() ? QStringLiteral("（没有列名的列）")
                                            : QStringLiteral("“%1”").arg(name));
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("表格中有 %1 列的列名不是公文的字段：%2。")
                        .arg(names.size())
                        .arg(quoted.join(QStringLiteral("、"))),
                    QMessageBox::Cancel, this);
    box.setInformativeText(QStringLiteral("这些列不会写入条码。列名应是本程序窗口中的字段名，如“条码编号”。\n"
                                          "不使用这些列，继续生成？"));
    QPushButton* goOn = box.addButton(QStringLiteral("不使用这些列，继续"), QMessageBox::AcceptRole);
    box.setDefaultButton(goOn);
    box.exec();
    // Anything other than the continue button, whether Cancel or closing the box, ends the run
    // without writing.
    if (box.clickedButton() != goOn) {
        TableLabel->setText(QStringLiteral("未生成：表格中有不是字段的列。"));
        ShowRows(ProgressBar, 0, 0);
        EndRun();
        emit BatchFinished();
        return;
    }
    FPendingJob.Options.IgnoreUnknownColumns = true;
    // The runner's thread has already been joined by its last post, so Start runs again without
    // stopping anything.
    FRunner.Start(FPendingJob);
    EnableControls();
}

void TBatchWindow::EndRun() {
    FCancelling = false;
    EnableControls();
}

void TBatchWindow::ChooseTable() {
    const QString current = QDir::fromNativeSeparators(TableEdit->text().trimmed());
    // Opens in the current table's folder, or in the documents folder when no table has been
    // entered.
    const QString start = current.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              : QFileInfo(current).absolutePath();
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择表格"), start, TableFileFilter);
    if (!path.isEmpty()) SetTableFile(path);
}

void TBatchWindow::ChooseFolder() {
    const QString path =
        QFileDialog::getExistingDirectory(this, QStringLiteral("选择输出文件夹"),
                                          QDir::fromNativeSeparators(FolderEdit->text().trimmed()));
    // A cancelled dialog returns an empty string and leaves the field as it was.
    if (!path.isEmpty()) FolderEdit->setText(QDir::toNativeSeparators(path));
}

void TBatchWindow::OpenFolder() const {
    // Nothing to report when the desktop has no file manager.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FRunFolder).absoluteFilePath()));
}

void TBatchWindow::closeEvent(QCloseEvent* event) {
    // The rows being made are finished; the others are not begun.
    if (IsRunning()) {
        // Stop blocks the UI thread until the worker returns, and raises the generation so the
        // run's queued signals are dropped.
        FRunner.Stop();
        TableLabel->clear();
        ProgressLabel->setText(QStringLiteral("已取消"));
        ShowRows(ProgressBar, 0, 0);
        EndRun();
    }
    QMainWindow::closeEvent(event);
}

void TBatchWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drop is refused during a run, so the table cannot change under a running job, and also
    // when there is no local file.
    if (!IsRunning() && !FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TBatchWindow::dropEvent(QDropEvent* event) {
    const QString path = FirstLocalFile(event->mimeData());
    // Same conditions as dragEnterEvent; the action is accepted only when the path is taken.
    if (IsRunning() || path.isEmpty()) return;
    SetTableFile(path);
    event->acceptProposedAction();
}
