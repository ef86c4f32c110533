#include "Unit2d.h"

#include "application.h"
#include "batch_window.h"
#include "help_page.h"
#include "help_viewer.h"
#include "saved_document_box.h"
#include "window_font.h"
#include "word_export.h"

#include "desktop_automation.h"
#include "document_record.h"
#include "docx_file.h"
#include "document_server.h"
#include "docx_stamp_file.h"
#include "exception.h"
#include "field_values.h"
#include "field_warning_message.h"
#include "field_warnings.h"
#include "gbk_codec.h"
#include "layout_reader.h"
#include "barcode_numbers.h"
#include "register_settings.h"
#include "register_window.h"
#include "scan_window.h"
#include "stamp_dialog.h"
#include "stamp_symbol.h"
#include "symbol_clipboard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyledItemDelegate>

#include <array>
#include <ctime>
#include <filesystem>
#include <initializer_list>

namespace {

// The program-wide short date format: year, month, day with no separators.
const QString ShortDateFormat = QStringLiteral("yyyyMMdd");

constexpr int WindowFontPixels = 11;
constexpr int FieldLabelFontPixels = 12;
constexpr int DecorationFontPixels = 9;
constexpr int ComboItemHeight = 13;

constexpr Qt::WindowFlags FormWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// The program's icon in the sizes of a desktop icon file, drawn from one picture.
QIcon ProgramIcon() {
    const QIcon picture(QStringLiteral(":/window/trelvanic.svg"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(picture.pixmap(size, size));
    return icon;
}

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// The keys that deliver a character to the control: printable text and
// Backspace. Delete, cursor keys and shortcuts such as paste are commands.
bool TypesCharacter(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) return true;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint();
}

// Ctrl+V, Ctrl+X and Ctrl+Z reach an edit control as the characters 22,
// 24 and 26 on the system the window was made for, and a combo box that
// discards typed characters discards them too: its text changes only by
// its list, the cursor keys and Delete.
bool EditsAsCharacter(const QKeyEvent& event) {
    if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
        Qt::ControlModifier)
        return false;
    return event.key() == Qt::Key_V || event.key() == Qt::Key_X || event.key() == Qt::Key_Z;
}

char16_t ControlCharacter(const QKeyEvent& event) {
    return static_cast<char16_t>(event.key() - Qt::Key_A + 1);
}

// A single-line value holds no line breaks, but a line edit keeps those of
// pasted text: they become blanks, so the text stays whole and in sight.
void KeepOnOneLine(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
        if (!text.contains(lineBreak)) return;
        const int cursor = edit->cursorPosition();
        edit->setText(QString(text).replace(lineBreak, QStringLiteral(" ")));
        edit->setCursorPosition(cursor);
    });
}

// The field's name for error messages: the label without asterisk and colon.
std::string FieldName(const QLabel* label) {
    QString name = label->text();
    name.remove(u'*').remove(u'：');
    return name.toStdString();
}

std::string ReadField(const QLabel* label, const QString& text) {
    return Utf8ToGbk(text.toStdString(), FieldName(label));
}

// A memo's lines reach the record joined by CR LF.
QString MemoText(const QPlainTextEdit* memo) {
    return memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// The one .docx file a drag carries, or nothing: other drops (text, several
// files) keep their usual meaning.
QString DroppedDocument(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile() ||
        !url.toLocalFile().endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}

// A reading the clerk should check is tinted: stated but in doubt, guessed,
// or not stated at all.
const QColor LikelyTint(0xFF, 0xF6, 0xCC);
const QColor GuessedTint(0xFF, 0xE4, 0xB8);
const QColor NotReadTint(0xFD, 0xE4, 0xE4);

// "a.docx" beside the original becomes "a（条码）.docx".
QString StampedCopyPath(const QString& original) {
    const QFileInfo info(original);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("（条码）.") +
                               info.suffix());
}

std::filesystem::path LocalPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

TForm2d::TForm2d(QWidget* parent) : QWidget(parent, FormWindowFlags) {
    Q_INIT_RESOURCE(pictures);
    setupUi(this);
    setWindowIcon(ProgramIcon());
    setFixedSize(size());
    move(335, 141);

    setFont(WindowFont(WindowFontPixels));
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9,
                          Label10, Label11, Label12, Label13, Label14, Label15, Label16})
        label->setFont(WindowFont(FieldLabelFontPixels));
    Label17->setFont(WindowFont(DecorationFontPixels));
    Label18->setFont(WindowFont(DecorationFontPixels));
    // The memos keep their designed height and show two full lines in it.
    for (QPlainTextEdit* memo : {Memo1, Memo2}) {
        memo->document()->setDocumentMargin(0);
        memo->setFont(TwoLineFont(WindowFontPixels, memo->contentsRect().height()));
    }

    // Encodes only; it lies under the group box, unseen.
    UseWindowBarcodeSettings(*PDF417Barcode1);
    PDF417Barcode1->hide();

    for (QComboBox* combo : {ComboBox1, ComboBox2, ComboBox3}) {
        combo->setItemDelegate(new QStyledItemDelegate(combo));
        for (int item = 0; item < combo->count(); ++item)
            combo->setItemData(item, QSize(0, ComboItemHeight), Qt::SizeHintRole);
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
        KeepOnOneLine(combo->lineEdit());
    }
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9}) {
        edit->installEventFilter(this);
        KeepOnOneLine(edit);
    }
    // A document dropped on a memo is the window's, not text for the memo.
    for (QPlainTextEdit* memo : {Memo1, Memo2})
        memo->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    AskStamp = [this](const QString& document,
                      const TStampChoice& last) -> std::optional<TStampChoice> {
        TStampDialog dialog(QFileInfo(document).fileName(), last, this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Choice();
    };
    Inform = [this](const QString& message) {
        QMessageBox::information(this, windowTitle(), message);
    };
    InformSaved = [this](const QString& path, const QString& reason) {
        TSavedDocumentBox(path, reason, this).exec();
    };
    AskGoOn = [this](const QString& warning) {
        return QMessageBox::warning(this, windowTitle(), warning,
                                    QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };

    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { CallHandler([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { CallHandler([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { CallHandler([this] { BitBtn3Click(); }); });
    // The designed form has no room for the reading, batch and register windows: keys open them.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this), &QShortcut::activated, this,
            [this] { CallHandler([this] { OpenScanWindow(); }); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this), &QShortcut::activated, this,
            [this] { CallHandler([this] { OpenBatchWindow(); }); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this), &QShortcut::activated, this,
            [this] { CallHandler([this] { OpenRegisterWindow(); }); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
            [this] { CallHandler([this] { OpenOfficialDocument(); }); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this), &QShortcut::activated, this,
            [this] { CallHandler([this] { FillNextBarcodeNumber(); }); });

    Edit1->setFocus();
    FormCreate();
}

void TForm2d::FormCreate() {
    const QString today = QDate::currentDate().toString(ShortDateFormat);
    Edit7->setText(today);
    Edit9->setText(today);
}

void TForm2d::ComboBox1KeyPress(QObject*, QChar& Key) {
    Key = QChar();
}

void TForm2d::BitBtn1Click() {
    if (!ConfirmFieldWarnings()) return;
    // A barcode number the office issued with another record is asked about
    // before anything goes out.
    const std::unique_ptr<TOfficeRegister> office =
        OpenRegisterOrSay(QStringLiteral("导出的公文不会登记。"));
    TRegisterOptions options{LoadRegisterSettings().Clerk.toStdString(), false, 0};
    const TNewEntry sent{TDirection::Sent, BuildDocumentRecord(ReadDocumentFields()),
                         {TSourceKind::Export, {}, 0, 0}};
    if (office) {
        const TRegisterOutcome preview = office->Preview(sent, options);
        if (preview.Result == TRegistration::NumberIssued) {
            const QString question =
                QStringLiteral("条码编号“%1”已于 %2 登记为发文 %3，其记录与本次不同。\n\n仍然导出，并登记为重复？")
                    .arg(Edit1->text(), QString::fromStdString(preview.Entry.RegisteredAt.substr(0, 10)),
                         QString::fromStdString(LedgerNumber(preview.Entry)));
            if (!AskGoOn(question)) return;
            options.RegisterRepeats = true;
        }
    }
    const std::unique_ptr<TAutomationServer> automation = CreateDesktopAutomation(
        TApplication::DocumentPlacement(), [this] { return Edit1->text(); });
    try {
        ExportRecord(*automation, office.get(), sent, options);
    } catch (const TTextTooBig&) {
        throw Exception(TooBigMessage(sent.Record).toStdString());
    }
}

QString TForm2d::TooBigMessage(const std::string& record) const {
    const TDocumentFields fields = ReadDocumentFields();
    std::vector<std::pair<size_t, std::string_view>> lengths;
    for (const TDocumentFieldInfo& info : DocumentFieldInfos)
        lengths.emplace_back((fields.*info.Member).size(), info.Label);
    std::ranges::stable_sort(lengths, std::greater{},
                             &std::pair<size_t, std::string_view>::first);
    QStringList longest;
    for (size_t i = 0; i < 3 && i < lengths.size() && lengths[i].first > 0; ++i)
        longest << QStringLiteral("“%1”%2 字节")
                       .arg(QString::fromUtf8(lengths[i].second.data(),
                                              static_cast<qsizetype>(lengths[i].second.size())))
                       .arg(lengths[i].first);
    const size_t fitting = PDF417Barcode1->BytesThatFit(record);
    // The first line as the clerk has always seen it; the second says by how much.
    return QString::fromUtf8(TextTooBigMessage) +
           QStringLiteral(".\n记录共 %1 字节，按本窗口的设置一个条码只能容纳 %2 字节，超出 %3 字节；"
                          "最长的字段：%4。")
               .arg(record.size())
               .arg(fitting)
               .arg(record.size() - fitting)
               .arg(longest.join(QStringLiteral("，")));
}

void TForm2d::ExportRecord(TAutomationServer& automation, TOfficeRegister* office,
                           const TNewEntry& sent, const TRegisterOptions& options) {
    const auto sentOut = [&] {
        if (office) RegisterSent(*office, sent, options);
        OfferStamp();
    };
    try {
        ExportToWord(TWordExportHost{
            [this] { return ReadDocumentFields(); },
            *PDF417Barcode1,
            [](std::unique_ptr<QMimeData> symbol) { PutSymbolOnClipboard(std::move(symbol)); },
            automation,
            WordApplication,
            [&] {
                sentOut();
                showMinimized();
            },
        });
    } catch (const TDocumentNotShown& unseen) {
        // The document is whole and the export done; only nothing showed it, so the
        // window stays where the clerk is told where the document is.
        InformSaved(unseen.Path, unseen.Reason);
        sentOut();
    }
}

std::unique_ptr<TOfficeRegister> TForm2d::OpenRegisterOrSay(const QString& consequence) {
    const TRegisterSettings settings = LoadRegisterSettings();
    try {
        return OpenSettingsRegister(settings);
    } catch (const std::exception& error) {
        Inform(QStringLiteral("无法打开登记簿：%1\n%2").arg(QString::fromUtf8(error.what()), consequence));
        return nullptr;
    }
}

void TForm2d::RegisterSent(TOfficeRegister& office, const TNewEntry& sent, const TRegisterOptions& options) {
    try {
        office.Register(std::span(&sent, 1), options);
    } catch (const std::exception& error) {
        Inform(QStringLiteral("公文已导出，但未能登记：%1").arg(QString::fromUtf8(error.what())));
    }
}

void TForm2d::FillNextBarcodeNumber() {
    const std::unique_ptr<TOfficeRegister> office = OpenSettingsRegister(LoadRegisterSettings());
    const std::optional<std::string> last = office->LastBarcodeNumber(TDirection::Sent);
    if (!last) {
        Inform(QStringLiteral("登记簿中还没有发文的条码编号。"));
        return;
    }
    Edit1->setText(QString::fromStdString(GbkToUtf8(FollowingBarcodeNumber(*last), "条码编号")));
    Edit1->setFocus();
}

void TForm2d::BitBtn2Click() {
    OpenHelpPage(HelpPageUrl(QCoreApplication::applicationDirPath()), HelpBrowser, this);
}

void TForm2d::BitBtn3Click() {
    close();
}

void TForm2d::OpenScanWindow() {
    if (FScanWindow.isNull()) {
        // A window of its own that goes with this one; it inherits the icon.
        FScanWindow = new TScanWindow(this);
        FScanWindow->setAttribute(Qt::WA_DeleteOnClose);
        if (auto office = OpenRegisterOrSay(QStringLiteral("读取的公文不会登记。")))
            FScanWindow->UseRegister(std::move(office), LoadRegisterSettings().Clerk.toStdString());
    }
    FScanWindow->setWindowState(FScanWindow->windowState() & ~Qt::WindowMinimized);
    FScanWindow->show();
    FScanWindow->raise();
    FScanWindow->activateWindow();
}

void TForm2d::OpenBatchWindow() {
    if (FBatchWindow.isNull()) {
        // Its files go where the export puts its documents, unless the user picks another folder.
        FBatchWindow = new TBatchWindow(TApplication::DocumentFolder(), this);
        FBatchWindow->setAttribute(Qt::WA_DeleteOnClose);
        if (auto office = OpenRegisterOrSay(QStringLiteral("生成的公文不会登记。")))
            FBatchWindow->UseRegister(std::move(office), LoadRegisterSettings().Clerk.toStdString());
    }
    FBatchWindow->setWindowState(FBatchWindow->windowState() & ~Qt::WindowMinimized);
    FBatchWindow->show();
    FBatchWindow->raise();
    FBatchWindow->activateWindow();
}

void TForm2d::OpenRegisterWindow() {
    if (FRegisterWindow.isNull()) {
        FRegisterWindow = new TRegisterWindow(this);
        FRegisterWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    FRegisterWindow->setWindowState(FRegisterWindow->windowState() & ~Qt::WindowMinimized);
    FRegisterWindow->show();
    FRegisterWindow->raise();
    FRegisterWindow->activateWindow();
}

void TForm2d::OpenOfficialDocument() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open the official document"),
                                                      QFileInfo(FOfficialDocument).path(),
                                                      tr("Word documents (*.docx)"));
    if (!path.isEmpty()) LoadOfficialDocument(path);
}

void TForm2d::LoadOfficialDocument(const QString& path) {
    // A document that cannot be read is not stamped, nor is the one before it.
    FOfficialDocument.clear();
    const TLayoutReading reading = ReadOfficialLayout(ReadDocxFile(LocalPath(path)));
    const TDocumentFields start = StartDocumentFields(std::time(nullptr));
    ClearFieldMarks();
    for (size_t field = 0; field < DocumentFieldInfos.size(); ++field) {
        if (!IsLayoutField(field)) continue;
        const TDocumentFieldInfo& info = DocumentFieldInfos[field];
        if (const std::optional<TFieldProposal>& proposal = reading.Proposals[field]) {
            SetFieldText(field, QString::fromStdString(proposal->Text));
            QStringList sources;
            for (const TFieldSource& source : proposal->Sources)
                sources << tr("paragraph %1: %2")
                               .arg(source.Paragraph)
                               .arg(QString::fromStdString(source.Text).left(60));
            const QString note = tr("Read from the document (%1), %2")
                                     .arg(QString::fromUtf8(CertaintyLabel(proposal->Certainty)))
                                     .arg(sources.join(QStringLiteral("; ")));
            MarkField(field,
                      proposal->Certainty == TCertainty::Certain  ? QColor()
                      : proposal->Certainty == TCertainty::Likely ? LikelyTint
                                                                  : GuessedTint,
                      note);
        } else if (reading.NotStated[field]) {
            // Nothing is missing: the document has nothing of the kind to state.
            SetFieldText(field, QString::fromStdString(GbkToUtf8(start.*info.Member, info.Name)));
            MarkField(field, QColor(), tr("The document bears no secrecy mark, so it states no period."));
        } else {
            SetFieldText(field, QString::fromStdString(GbkToUtf8(start.*info.Member, info.Name)));
            MarkField(field, NotReadTint, tr("Not found in the document: please fill it in."));
        }
    }
    FOfficialDocument = path;
    Edit1->setFocus();
}

QString TForm2d::StampOfficialDocument(const TStampChoice& choice) {
    // Everything is made, and the symbol read back, before anything is written.
    const TDocumentPicture symbol = StampSymbol(BuildDocumentRecord(ReadDocumentFields()));
    // The original through a link to the document it names, or refused for
    // one of its hard links; a copy never replaces a file, an earlier
    // stamped copy included: it takes the next free name.
    const TStampResult stamped =
        choice.ReplaceOriginal
            ? StampDocxFileTo(LocalPath(FOfficialDocument),
                              StampReplaceTarget(LocalPath(FOfficialDocument)), symbol,
                              choice.Position)
            : StampDocxFileAsNew(LocalPath(FOfficialDocument),
                                 LocalPath(StampedCopyPath(FOfficialDocument)), symbol,
                                 choice.Position);
    const QString target =
        choice.ReplaceOriginal ? FOfficialDocument
                               : QString::fromStdU16String(stamped.Written.u16string());
    // The stamped document is the one sent: registered unless the export's
    // document, of the same record, already was.
    if (const auto office = OpenRegisterOrSay(QStringLiteral("盖章的公文不会登记。"))) {
        const TNewEntry sent{TDirection::Sent, BuildDocumentRecord(ReadDocumentFields()),
                             {TSourceKind::Stamp, QDir::toNativeSeparators(target).toStdString(), 0, 0}};
        RegisterSent(*office, sent, {LoadRegisterSettings().Clerk.toStdString(), false, 0});
    }
    QString message = tr("The barcode is in \"%1\".").arg(QDir::toNativeSeparators(target));
    for (const std::string& warning : stamped.Placement.Warnings)
        message += QStringLiteral("\n") + QString::fromStdString(warning);
    Inform(message);
    return target;
}

bool TForm2d::ConfirmFieldWarnings() {
    const std::vector<TFieldWarning> warnings = FindFieldWarnings(ReadDocumentFields());
    if (warnings.empty()) return true;
    QStringList paragraphs;
    for (const TFieldWarning& warning : warnings) paragraphs << TFieldWarningMessage::Of(warning);
    paragraphs << tr("Make the barcode anyway?");
    return AskGoOn(paragraphs.join(QStringLiteral("\n\n")));
}

void TForm2d::OfferStamp() {
    if (FOfficialDocument.isEmpty()) return;
    const std::optional<TStampChoice> choice = AskStamp(FOfficialDocument, LoadStampChoice());
    if (!choice) return;
    SaveStampChoice(*choice);
    StampOfficialDocument(*choice);
}

void TForm2d::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedDocument(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm2d::dropEvent(QDropEvent* event) {
    const QString path = DroppedDocument(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    CallHandler([this, &path] { LoadOfficialDocument(path); });
}

QWidget* TForm2d::FieldControl(size_t field) const {
    const std::array<QWidget*, DocumentFieldInfos.size()> controls{
        Edit1, Edit2,     Edit3, Edit4,     Edit5, Memo1, ComboBox1,
        Edit6, ComboBox2, Edit7, ComboBox3, Edit8, Edit9, Memo2};
    return controls[field];
}

void TForm2d::SetFieldText(size_t field, const QString& text) {
    QWidget* control = FieldControl(field);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0); // a long value shows from its start
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The secrecy and urgency lists hold every value read; the release
        // level is typed freely too.
        const int item = combo->findText(text);
        if (item >= 0) {
            combo->setCurrentIndex(item);
        } else {
            combo->setCurrentIndex(-1);
            combo->setEditText(text);
        }
    }
}

void TForm2d::MarkField(size_t field, const QColor& tint, const QString& note) {
    QWidget* control = FieldControl(field);
    control->setToolTip(note);
    if (tint.isValid()) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, tint);
        control->setPalette(palette);
    }
    // The clerk's own edit ends the mark.
    const auto clear = [control] {
        control->setToolTip({});
        control->setPalette(QPalette());
    };
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        FMarkConnections.push_back(connect(edit, &QLineEdit::textEdited, control, clear));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        FMarkConnections.push_back(connect(memo, &QPlainTextEdit::textChanged, control, clear));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        FMarkConnections.push_back(connect(combo, &QComboBox::activated, control, clear));
        FMarkConnections.push_back(
            connect(combo->lineEdit(), &QLineEdit::textEdited, control, clear));
    }
}

void TForm2d::ClearFieldMarks() {
    for (const QMetaObject::Connection& connection : FMarkConnections)
        disconnect(connection);
    FMarkConnections.clear();
    for (size_t field = 0; field < DocumentFieldInfos.size(); ++field) {
        FieldControl(field)->setToolTip({});
        FieldControl(field)->setPalette(QPalette());
    }
}

TDocumentFields TForm2d::ReadDocumentFields() const {
    TDocumentFields fields;
    fields.BarcodeNumber = ReadField(Label3, Edit1->text());
    fields.IssuingUnit = ReadField(Label4, Edit2->text());
    fields.DocumentType = ReadField(Label5, Edit3->text());
    fields.DocumentNumber = ReadField(Label6, Edit4->text());
    fields.MainRecipient = ReadField(Label7, Edit5->text());
    fields.DocumentTitle = ReadField(Label8, MemoText(Memo1));
    fields.SecrecyLevel = ReadField(Label9, ComboBox1->currentText());
    fields.SecrecyPeriod = ReadField(Label12, Edit6->text());
    fields.Urgency = ReadField(Label10, ComboBox2->currentText());
    fields.DocumentDate = ReadField(Label11, Edit7->text());
    fields.ReleaseLevel = ReadField(Label13, ComboBox3->currentText());
    fields.BarcodeMaker = ReadField(Label14, Edit8->text());
    fields.BarcodeDate = ReadField(Label15, Edit9->text());
    fields.CustomField = ReadField(Label16, MemoText(Memo2));
    return fields;
}

bool TForm2d::eventFilter(QObject* watched, QEvent* event) {
    // A document dragged over a field is the window's to take.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto& drag = static_cast<QDragMoveEvent&>(*event);
        if (!DroppedDocument(drag.mimeData()).isEmpty()) {
            drag.acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto& drop = static_cast<QDropEvent&>(*event);
        if (!DroppedDocument(drop.mimeData()).isEmpty()) {
            dropEvent(&drop);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Only single-line edits and combo boxes are watched: Enter there is
        // the default button's. An open list takes the keys itself.
        if (IsEnter(key)) {
            BitBtn1->click();
            return true;
        }
        if (DiscardsTyping(watched) && (TypesCharacter(key) || EditsAsCharacter(key))) {
            QChar typed = key.key() == Qt::Key_Backspace ? QChar(u'\b')
                          : EditsAsCharacter(key)        ? QChar(ControlCharacter(key))
                                                         : key.text().front();
            ComboBox1KeyPress(watched, typed);
            return typed.isNull();
        }
    } else if (event->type() == QEvent::InputMethod && DiscardsTyping(watched)) {
        // Text from an input method is typed text too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2d::closeEvent(QCloseEvent* event) {
    if (FScanWindow) FScanWindow->close();
    if (FBatchWindow) FBatchWindow->close();
    if (FRegisterWindow) FRegisterWindow->close();
    QWidget::closeEvent(event);
}

bool TForm2d::DiscardsTyping(const QObject* control) const {
    return control == ComboBox1 || control == ComboBox1->lineEdit() || control == ComboBox2 ||
           control == ComboBox2->lineEdit();
}
