// The windows walked as a Chinese clerk meets them: every window, dialog,
// button and message on the way, and the report the batch window writes,
// hold no English. What is not English by this measure: the names of files
// and folders, the kept text "The text is too big", and the names of formats
// and programs (PNG, GBK, Word ...).
#include "window_test_environment.h"

#include "Unit2d.h"
#include "batch_runner.h"
#include "batch_window.h"
#include "help_viewer.h"
#include "register_window.h"
#include "saved_document_box.h"
#include "scan_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

namespace {

// Latin words that are names, not English: formats, programs, units.
const QSet<QString> Names = {
    "Trelvanic", "PNG",  "JPEG", "TIFF", "PDF", "GBK",  "UTF", "CSV", "SVG", "PBM", "Word",
    "word",      "WPS",  "docx", "doc",  "wps", "xlsx", "xls", "rtf", "RTF", "zip", "Excel",
    "LibreOffice", "OpenDocument", "pptx", "MiB", "KiB", "GB", "ZIP", "PDF417", "xdg", "open",
    "PostgreSQL", "Velmora", // the maker, in the main window's title
};

// The English left in a text once the names it may hold are taken out.
QStringList EnglishIn(QString text, const QStringList& fileNames) {
    for (const QString& name : fileNames) text.remove(name);
    text.remove(QStringLiteral("The text is too big"));
    // Addresses, paths and the file dialogs' patterns (*.png) are names too.
    static const QRegularExpression paths(
        QStringLiteral("\\w+://[^\\s（）]*|~?/[^\\s“”\"，。：；（）]*|\\*\\.\\w+"));
    text.remove(paths);
    QStringList english;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const QString found = match.next().captured();
        if (!Names.contains(found)) english << found;
    }
    return english;
}

// Every text a person reads in a window or dialog: its title, labels,
// buttons, group titles, list and combo items, table headers, actions.
QStringList TextsOf(const QWidget* root) {
    QStringList texts{root->windowTitle()};
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) texts << group->title();
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int item = 0; item < combo->count(); ++item) texts << combo->itemText(item);
        if (const auto* list = qobject_cast<const QListWidget*>(widget))
            for (int item = 0; item < list->count(); ++item) texts << list->item(item)->text();
        if (const auto* header = qobject_cast<const QHeaderView*>(widget);
            header && header->model() && header->orientation() == Qt::Horizontal)
            for (int section = 0; section < header->count(); ++section)
                texts << header->model()->headerData(section, Qt::Horizontal).toString();
    }
    for (const QAction* action : root->findChildren<QAction*>()) texts << action->text();
    texts.removeAll(QString());
    return texts;
}

// Collects what the dialogs that open while it lives show, and answers them:
// a message box with the button of the text given (else its escape), any
// other dialog by rejecting it.
class TDialogWalker {
public:
    explicit TDialogWalker(QString button = {}) : FButton(std::move(button)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == FLast) return;
            FLast = modal;
            Seen << TextsOf(modal);
            ++Dialogs;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                for (QAbstractButton* choice : box->buttons())
                    if (choice->text() == FButton) return choice->click();
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
        FTimer.start(10);
    }
    QStringList Seen;
    int Dialogs = 0;

private:
    QString FButton;
    QPointer<QWidget> FLast;
    QTimer FTimer;
};

QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

void ExpectChinese(const QStringList& texts, const QStringList& names) {
    for (const QString& text : texts)
        EXPECT_EQ(EnglishIn(text, names), QStringList()) << text.toStdString();
}

class ChineseWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        ShownErrors().clear();
    }
    QTemporaryDir Folder;
};

TEST_F(ChineseWalkTest, TheMainWindowItsDialogsAndMessages) {
    TForm2d form;
    form.show();
    ExpectChinese(TextsOf(&form), QStringList());

    {   // The open dialog of Ctrl+O, Qt's own.
        TDialogWalker walker;
        form.OpenOfficialDocument();
        ASSERT_EQ(walker.Dialogs, 1);
        EXPECT_TRUE(walker.Seen.contains(QStringLiteral("取消"))) << walker.Seen.join('|').toStdString();
        ExpectChinese(walker.Seen, QStringList());
    }
    // Documents that cannot be read.
    const QString broken = WriteFile(Folder.filePath("坏.docx"), "PK\x03\x04 not a whole zip");
    const QString old = WriteFile(Folder.filePath("旧.doc"),
                                  QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0'));
    for (const QString& path : {broken, old}) {
        CallHandler([&] { form.LoadOfficialDocument(path); });
    }
    // A record too big, and a character outside GBK.
    form.Memo2->setPlainText(QString(2000, QChar(u'字')));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    form.Memo2->setPlainText(QStringLiteral("😀"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(ShownErrors().size(), 4u);
    for (const TShownError& shown : ShownErrors()) {
        ExpectChinese(QStringList{shown.Caption, shown.Message},
                       (QStringList{QDir::toNativeSeparators(broken), QDir::toNativeSeparators(old)}));
    }

    {   // Saved, but nothing opens it: the information and its buttons.
        form.Memo2->clear();
        const TDocumentPlacement before = TApplication::DocumentPlacement();
        TApplication::SetDocumentPlacement({Folder.path(), QStringLiteral("false")});
        TDialogWalker walker;
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        TApplication::SetDocumentPlacement(before);
        ASSERT_EQ(walker.Dialogs, 1);
        // "false" stands for the desktop's opener, a program's name.
        ExpectChinese(walker.Seen, QStringList{QStringLiteral("“false”")});
    }
    {   // The offer to put the symbol into the clerk's own document.
        const std::string source = __FILE__;
        const QString document = QString::fromStdString(source.substr(0, source.rfind('/'))) +
                                 "/../official/documents/single_organ_notice.docx";
        form.LoadOfficialDocument(document);
        TDialogWalker walker;
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        ASSERT_EQ(walker.Dialogs, 1);
        ExpectChinese(walker.Seen, QStringList{QStringLiteral("single_organ_notice.docx")});
        form.showNormal();
    }
    {   // Help, where no browser can be started.
        form.HelpBrowser = QStringLiteral("false");
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QTRY_VERIFY(form.findChild<THelpViewer*>());
        THelpViewer* viewer = form.findChild<THelpViewer*>();
        QStringList texts = TextsOf(viewer);
        texts.removeAll(viewer->Browser->toPlainText());
        ExpectChinese(texts, QStringList());
        viewer->close();
    }
}

TEST_F(ChineseWalkTest, TheReadingWindowItsDialogAndMessages) {
    TScanWindow window;
    window.show();
    {
        TDialogWalker walker;
        window.OpenAction->trigger();
        ASSERT_EQ(walker.Dialogs, 1);
        ExpectChinese(walker.Seen, QStringList());
    }
    const QStringList files{WriteFile(Folder.filePath("信.txt"), "Dear colleague,\n"),
                            Folder.filePath("没有.pdf"),
                            WriteFile(Folder.filePath("空.tif"), "")};
    QSignalSpy finished(&window, &TScanWindow::ReadingFinished);
    window.ReadFiles(files);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(window.MessageList->count(), 3);
    ExpectChinese(TextsOf(&window), (QStringList{"信.txt", "没有.pdf", "空.tif"}));
}

TEST_F(ChineseWalkTest, TheBatchWindowItsQuestionRowsAndReport) {
    TBatchWindow window{QString()};
    window.show();
    {
        TDialogWalker walker;
        window.TableButton->click();
        ASSERT_EQ(walker.Dialogs, 1);
        ExpectChinese(walker.Seen, QStringList());
    }
    // Rows good and bad in every way a row can be: a character outside GBK, a caret, a
    // record too big, a value the window does not offer, a cell more than the header.
    const QString table = WriteFile(Folder.filePath("公文.csv"),
                                    "条码编号,备注,发文单位,秘密等级,自定义字段\n"
                                    "A-1,x,市档案局,,\nA-2,x,😀,,\nA-3,x,,,a^b\n" +
                                        QByteArray("A-4,x,,,") + QString(3000, QChar(u'字')).toUtf8() +
                                        "\nA-5,x,,绝密级,\nA-6,x,,,,多\n");
    window.SetTableFile(table);
    const QString output = Folder.filePath("out");
    window.FolderEdit->setText(output);
    // Twice into the same folder: the second time the files are there already.
    for (int run = 0; run < 2; ++run) {
        TDialogWalker walker(QStringLiteral("不使用这些列，继续"));
        QSignalSpy finished(&window, &TBatchWindow::BatchFinished);
        window.StartButton->click();
        ASSERT_TRUE(finished.wait(180000));
        EXPECT_EQ(walker.Dialogs, 1);
        ExpectChinese(walker.Seen, QStringList());
        ASSERT_EQ(window.Results().size(), 6u);
        ExpectChinese(TextsOf(&window), QStringList{QDir::toNativeSeparators(output)});
        const QAbstractItemModel* model = window.ReportTable->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                ExpectChinese(QStringList{model->data(model->index(row, column)).toString()},
                              (QStringList{"A-1.docx", "A-3.docx"}));
    }
    const QStringList reports =
        QDir(output).entryList({QString::fromUtf8(BatchReportStem) + " *.csv"}, QDir::Files);
    ASSERT_EQ(reports.size(), 2);
    for (const QString& name : reports) {
        QFile report(QDir(output).filePath(name));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        ExpectChinese(QString::fromUtf8(report.readAll()).split(u'\n'), (QStringList{"A-1.docx", "A-3.docx"}));
    }
}

TEST_F(ChineseWalkTest, TheRegisterWindow) {
    TRegisterWindow window;
    window.show();
    ExpectChinese(TextsOf(&window), QStringList());
    for (QAction* action : {window.SettingsAction, window.ExportCsvAction}) {
        SCOPED_TRACE(action->text().toStdString());
        TDialogWalker walker;
        action->trigger();
        ASSERT_EQ(walker.Dialogs, 1);
        ExpectChinese(walker.Seen, QStringList());
    }
}

} // namespace
