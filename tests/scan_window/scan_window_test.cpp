// The reading window with real scan files made from our own symbols: every
// document's fields in the order found, with their pages; reading that runs
// behind a responsive window and stops on Cancel; bad files named while the
// rest is read; pictures and files pasted or dropped; unread and ambiguous
// fields marked; the selected rows copied as text.
#include "window_test_environment.h"

#include "scan_table_model.h"
#include "scan_window.h"
#include "scan_window_fixtures.h"
#include "symbol_thumbnail.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace trelvanic::test;

namespace {

struct TExpectedRow {
    QString File;
    int Page;
    std::string Number; // of DocumentValues
};

void ExpectRows(const TScanWindow& window, const std::vector<TExpectedRow>& expected) {
    ASSERT_EQ(window.Rows().size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const TScannedSymbol& symbol = window.Rows()[r].Symbol;
        EXPECT_EQ(ScanCellText(symbol, ScanFileColumn), expected[r].File);
        EXPECT_EQ(symbol.Page, expected[r].Page);
        const auto values = DocumentValues(expected[r].Number);
        for (size_t f = 0; f < values.size(); ++f)
            EXPECT_EQ(
                ScanCellText(symbol, ScanFirstFieldColumn + static_cast<int>(f)).toStdString(),
                values[f])
                << DocumentFieldInfos[f].Label;
        EXPECT_EQ(ScanCellText(symbol, ScanProblemsColumn), "");
    }
}

QVariant Shown(const TScanWindow& window, int row, int column, int role = Qt::DisplayRole) {
    const QAbstractItemModel* model = window.ScanTable->model();
    return model->data(model->index(row, column), role);
}

class ScanWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    QString Write(const QString& name, const std::string& bytes) {
        return WriteTestFile(Folder, name, bytes);
    }

    QTemporaryDir Folder;
    TScanWindow Window;
};

TEST_F(ScanWindowTest, ReadsEachDocumentInOrderWithItsPageBehindAResponsiveWindow) {
    EXPECT_EQ(Window.windowTitle(), "读取公文条码");
    const QString png = Write("甲.png", SymbolPng(DocumentRecord("A-0001")));
    const QString pdf =
        Write("two pages.pdf", SymbolPdf({DocumentRecord("B-0001"), DocumentRecord("B-0002")}));

    QSignalSpy finished(&Window, &TScanWindow::ReadingFinished);
    Window.ReadFiles({png, pdf});
    // The call returns before anything is read: the reading runs on.
    EXPECT_TRUE(Window.IsReading());
    EXPECT_TRUE(Window.Rows().empty());
    EXPECT_TRUE(Window.CancelButton->isEnabled());
    EXPECT_FALSE(Window.BusyBar->isHidden());
    ASSERT_TRUE(finished.wait(60000));

    ExpectRows(Window, {{png, 1, "A-0001"}, {pdf, 1, "B-0001"}, {pdf, 2, "B-0002"}});
    EXPECT_FALSE(Window.IsReading());
    EXPECT_FALSE(Window.CancelButton->isEnabled());
    EXPECT_TRUE(Window.BusyBar->isHidden());
    EXPECT_EQ(Window.ProgressLabel->text(), "读取完毕：2 个文件，找到 3 个条码。");
    EXPECT_TRUE(MessagesOf(Window).isEmpty()) << MessagesOf(Window).join(u'\n').toStdString();

    // The table: the file's name with its path in the tooltip, the page, the
    // fields by their labels, a title's lines on one line.
    for (int column = 0; column < ScanColumnCount; ++column)
        EXPECT_EQ(Window.ScanTable->model()->headerData(column, Qt::Horizontal).toString(),
                  ScanColumnTitle(column));
    EXPECT_EQ(ScanColumnTitle(ScanFirstFieldColumn), "条码编号");
    EXPECT_EQ(ScanColumnTitle(ScanProblemsColumn - 1), "自定义字段");
    EXPECT_EQ(Shown(Window, 1, ScanFileColumn).toString(), "two pages.pdf");
    EXPECT_EQ(Shown(Window, 1, ScanFileColumn, Qt::ToolTipRole).toString(), pdf);
    EXPECT_EQ(Shown(Window, 2, ScanPageColumn).toInt(), 2);
    const int title = ScanFirstFieldColumn + 5;
    EXPECT_EQ(Shown(Window, 0, title).toString(), "关于公文条码的通知 ↵ （第二行）");
    EXPECT_EQ(Shown(Window, 0, title, Qt::ToolTipRole).toString(),
              "关于公文条码的通知\n（第二行）");

    // Each row keeps where its symbol was; the first is shown at once, and
    // another row's when it is selected.
    for (const TScanRow& row : Window.Rows()) {
        EXPECT_FALSE(row.Thumbnail.isNull());
        EXPECT_LE(row.Thumbnail.width(), ThumbnailBounds.width());
        EXPECT_LE(row.Thumbnail.height(), ThumbnailBounds.height());
    }
    const qint64 first = Window.PreviewLabel->pixmap().cacheKey();
    EXPECT_FALSE(Window.PreviewLabel->pixmap().isNull());
    Window.ScanTable->selectRow(2);
    EXPECT_FALSE(Window.PreviewLabel->pixmap().isNull());
    EXPECT_NE(Window.PreviewLabel->pixmap().cacheKey(), first);
}

TEST_F(ScanWindowTest, NamesEveryFileItCannotReadAndReadsTheOthers) {
    const QString good = Write("good.png", SymbolPng(DocumentRecord("G-0001")));
    const QString later = Write("later.pdf", SymbolPdf({DocumentRecord("G-0002")}));
    struct TBadFile {
        QString Name;
        std::string Bytes; // none written: the file is missing
        QString Shown;
    };
    const std::string png = SymbolPng(DocumentRecord("X"));
    const std::vector<TBadFile> bad = {
        {"letter %2 %1.txt", "Dear colleague,\n",
         "无法读取“letter %2 %1.txt”：它不是 PNG、JPEG、TIFF 或 PDF 文件。"},
        {"missing.pdf", {}, "无法读取“missing.pdf”：文件不存在。"},
        {"cut.png", png.substr(0, png.size() / 2), "无法读取“cut.png”：PNG 数据已损坏。"},
        {"empty.tif", "", "无法读取“empty.tif”：文件是空的。"},
        {"blank.png", EncodePng(RasterOf(WhitePage(400, 300))), "“blank.png”中未找到条码。"},
    };
    QStringList files{good};
    for (const TBadFile& file : bad)
        files << (file.Name == "missing.pdf" ? Folder.filePath(file.Name)
                                             : Write(file.Name, file.Bytes));
    files << later;

    ReadAndWait(Window, files);

    ExpectRows(Window, {{good, 1, "G-0001"}, {later, 1, "G-0002"}});
    const QStringList messages = MessagesOf(Window);
    ASSERT_EQ(messages.size(), static_cast<qsizetype>(bad.size()))
        << messages.join(u'\n').toStdString();
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].Name.toStdString());
        EXPECT_EQ(messages[static_cast<qsizetype>(i)], bad[i].Shown);
        // The full path for the one who must find the file.
        EXPECT_EQ(Window.MessageList->item(static_cast<int>(i))->toolTip(),
                  Folder.filePath(bad[i].Name));
    }
    EXPECT_EQ(Window.ProgressLabel->text(), "读取完毕：7 个文件，找到 2 个条码。");
}

// A page on which Debian's zxing-cpp 1.4 reads out of bounds, ending the
// process that decodes it when the stray read leaves mapped memory (as the
// page reader's does under the sanitizers): the window names the file and
// reads the next one.
TEST_F(ScanWindowTest, APageTheDecoderFailsOnEndsNeitherTheWindowNorTheReading) {
    QFile fault(TRELVANIC_DECODER_FAULT_PAGE);
    ASSERT_TRUE(fault.open(QIODevice::ReadOnly));
    const QString damaged = Write("damaged.png", fault.readAll().toStdString());
    const QString good = Write("good.png", SymbolPng(DocumentRecord("G-0003")));

    ReadAndWait(Window, {damaged, good});

    ExpectRows(Window, {{good, 1, "G-0003"}});
    const QStringList messages = MessagesOf(Window);
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    // Without the sanitizers the stray read gives garbage that reads as nothing.
    EXPECT_TRUE(messages[0] == "无法读取“damaged.png”第 1 页：识读程序在这一页上出错退出。" ||
                messages[0] == "“damaged.png”中未找到条码。")
        << messages[0].toStdString();
}

TEST_F(ScanWindowTest, CancelStopsALongReadKeepingThePagesRead) {
    std::vector<std::string> records;
    for (int page = 1; page <= 30; ++page)
        records.push_back(DocumentRecord("P-" + std::to_string(page)));
    const QString longPdf = Write("thirty %2 pages.pdf", SymbolPdf(records));
    const QString waiting = Write("waiting.png", SymbolPng(DocumentRecord("W-0001")));

    QSignalSpy finished(&Window, &TScanWindow::ReadingFinished);
    Window.ReadFiles({longPdf, waiting});
    // Rows arrive while the file is still being read, and the progress says where.
    QTRY_VERIFY_WITH_TIMEOUT(!Window.Rows().empty(), 60000);
    ASSERT_TRUE(Window.IsReading());
    EXPECT_TRUE(Window.ProgressLabel->text().contains(QRegularExpression(
        QStringLiteral("^正在读取“thirty %2 pages.pdf”第 \\d+ 页（第 1 个，共 2 个文件）…$"))))
        << Window.ProgressLabel->text().toStdString();

    QTest::mouseClick(Window.CancelButton, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    const size_t read = Window.Rows().size();
    EXPECT_LT(read, 10u) << "the read went on after Cancel";
    for (size_t r = 0; r < read; ++r) {
        EXPECT_EQ(Window.Rows()[r].Symbol.Page, static_cast<int>(r + 1));
        EXPECT_EQ(ScanCellText(Window.Rows()[r].Symbol, ScanFirstFieldColumn),
                  QStringLiteral("P-%1").arg(r + 1));
    }
    EXPECT_EQ(
        MessagesOf(Window),
        (QStringList{"已取消，未读取：“waiting.png”",
                     QStringLiteral("已取消：“thirty %2 pages.pdf”只读了前 %1 页。").arg(read)}));
    EXPECT_TRUE(Window.ProgressLabel->text().startsWith("已取消"))
        << Window.ProgressLabel->text().toStdString();
    EXPECT_FALSE(Window.CancelButton->isEnabled());

    // A cancel is over once it is done: what is read next is read whole.
    ReadAndWait(Window, {waiting});
    ASSERT_EQ(Window.Rows().size(), read + 1);
    EXPECT_EQ(ScanCellText(Window.Rows().back().Symbol, ScanFirstFieldColumn), "W-0001");
    EXPECT_EQ(Window.ProgressLabel->text(), "读取完毕：1 个文件，找到 1 个条码。");
}

// A page that takes minutes to render: Cancel ends its reader at once
// instead of waiting for the page, and closing the window does the same.
TEST_F(ScanWindowTest, CancelAndCloseEndThePageBeingReadAtOnce) {
    const QString slow = Write("slow.pdf", SlowToRenderPdf());
    QSignalSpy finished(&Window, &TScanWindow::ReadingFinished);
    Window.ReadFiles({slow});
    QTRY_VERIFY_WITH_TIMEOUT(Window.ProgressLabel->text().startsWith("正在读取“slow.pdf”第 1 页"),
                             60000);
    QTest::mouseClick(Window.CancelButton, Qt::LeftButton);
    // Well before the page's time (30 seconds) would end it.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(MessagesOf(Window), QStringList{"已取消：“slow.pdf”只读了前 0 页。"});

    // A window closed while the page is read is gone as soon.
    auto closing = std::make_unique<TScanWindow>();
    closing->ReadFiles({slow});
    QTRY_VERIFY_WITH_TIMEOUT(closing->ProgressLabel->text().startsWith("正在读取“slow.pdf”第 1 页"),
                             60000);
    closing.reset();
}

TEST_F(ScanWindowTest, PasteReadsAPictureOrTheCopiedFiles) {
    const TGrayPage symbol = SymbolPage(DocumentRecord("C-0001"));
    // Black on transparent, as a symbol copied out of a document may come.
    QImage transparent(symbol.Width, symbol.Height, QImage::Format_ARGB32);
    const QImage gray = ImageOf(symbol);
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            transparent.setPixel(x, y, qRgba(0, 0, 0, 255 - qGray(gray.pixel(x, y))));
    const QString file = Write("copied.png", SymbolPng(DocumentRecord("C-0003")));
    auto files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(file)});

    QSignalSpy finished(&Window, &TScanWindow::ReadingFinished);
    const auto paste = [&] {
        Window.ScanTable->setFocus();
        QTest::keyClick(Window.ScanTable, Qt::Key_V, Qt::ControlModifier);
    };
    QApplication::clipboard()->setImage(gray);
    paste();
    ASSERT_TRUE(finished.wait(30000));
    QApplication::clipboard()->setImage(transparent);
    paste();
    ASSERT_TRUE(finished.wait(30000));
    QApplication::clipboard()->setMimeData(files);
    paste();
    ASSERT_TRUE(finished.wait(30000));
    ExpectRows(Window, {{"剪贴板", 1, "C-0001"}, {"剪贴板", 1, "C-0001"}, {file, 1, "C-0003"}});

    QApplication::clipboard()->setText(QStringLiteral("only text"));
    paste();
    EXPECT_FALSE(Window.IsReading());
    EXPECT_EQ(MessagesOf(Window), QStringList{"剪贴板中没有图片或文件。"});
}

TEST_F(ScanWindowTest, DroppedFilesAreReadAndOtherDropsRefused) {
    const QString file = Write("dropped.png", SymbolPng(DocumentRecord("D-0001")));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    QMimeData text;
    text.setText(QStringLiteral("a note"));
    const QPoint inside = Window.rect().center();

    QDragEnterEvent refused(inside, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QSignalSpy finished(&Window, &TScanWindow::ReadingFinished);
    QDragEnterEvent enter(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(finished.wait(30000));
    ExpectRows(Window, {{file, 1, "D-0001"}});
}

TEST_F(ScanWindowTest, UnreadFieldsAndAmbiguousRecordsAreMarked) {
    // A caret inside the issuing unit leaves the positions open to two readings.
    auto values = DocumentValues("M-0001");
    values[1] = "办公厅^秘书局";
    const std::string ambiguous = BuildDocumentRecord(FieldsOf(values));
    // A record cut after the issuing unit: the fields after it are not read.
    const std::string cut = "GB0626-2005^M-0002^" + Utf8ToGbk("办公厅", "") + "^|";
    const TGrayPage first = SymbolPage(ambiguous), second = SymbolPage(cut);
    TGrayPage page =
        WhitePage(std::max(first.Width, second.Width) + 80, first.Height + second.Height + 160);
    Place(page, first, 40, 40);
    Place(page, second, 40, first.Height + 120);
    ReadAndWait(Window, {Write("two symbols.png", EncodePng(RasterOf(page)))});
    ASSERT_EQ(Window.Rows().size(), 2u);

    struct TCell {
        int Row;
        int Column;
        bool Unread;
    };
    const int barcodeNumber = ScanFirstFieldColumn, issuingUnit = ScanFirstFieldColumn + 1,
              documentType = ScanFirstFieldColumn + 2, customField = ScanProblemsColumn - 1;
    for (const TCell cell : {TCell{1, barcodeNumber, false}, TCell{1, issuingUnit, false},
                             TCell{1, documentType, true}, TCell{1, customField, true}}) {
        SCOPED_TRACE("column " + std::to_string(cell.Column));
        const QString shown = Shown(Window, cell.Row, cell.Column).toString();
        const bool italic =
            Shown(Window, cell.Row, cell.Column, Qt::FontRole).value<QFont>().italic();
        EXPECT_EQ(shown == "（未读出）", cell.Unread) << shown.toStdString();
        EXPECT_EQ(italic, cell.Unread);
        EXPECT_EQ(Shown(Window, cell.Row, cell.Column, Qt::ForegroundRole).isValid(), cell.Unread);
        if (cell.Unread) { // copied and saved as nothing
            EXPECT_EQ(
                ScanCellText(Window.Rows()[static_cast<size_t>(cell.Row)].Symbol, cell.Column), "");
        }
    }
    EXPECT_EQ(Shown(Window, 1, issuingUnit).toString(), "办公厅");
    EXPECT_FALSE(Shown(Window, 1, ScanProblemsColumn).toString().isEmpty());

    // The ambiguous record: tinted, its problems led by the flag, the fields
    // every reading agrees on read; the caret could have been in the number.
    EXPECT_TRUE(Window.Rows()[0].Symbol.Parsed.Ambiguous);
    EXPECT_FALSE(Window.Rows()[1].Symbol.Parsed.Ambiguous);
    EXPECT_TRUE(Shown(Window, 0, ScanFileColumn, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(Shown(Window, 1, ScanFileColumn, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(
        Shown(Window, 0, ScanProblemsColumn).toString().startsWith("有歧义：The record holds"));
    EXPECT_EQ(Shown(Window, 0, barcodeNumber).toString(), "（未读出）");
    EXPECT_EQ(Shown(Window, 0, customField).toString(), "附件：无");
}

TEST_F(ScanWindowTest, CtrlCCopiesTheSelectedRowsWithTheHeader) {
    auto values = DocumentValues("K-0003");
    values[13] = "=HYPERLINK(\"x\")"; // a spreadsheet must not run it
    const QString one = Write("one.png", SymbolPng(DocumentRecord("K-0001")));
    const QString two = Write("two.png", SymbolPng(DocumentRecord("K-0002")));
    const QString three = Write("three.png", SymbolPng(BuildDocumentRecord(FieldsOf(values))));
    ReadAndWait(Window, {one, two, three});
    ASSERT_EQ(Window.Rows().size(), 3u);

    Window.ScanTable->clearSelection();
    for (const int row : {0, 2})
        Window.ScanTable->selectionModel()->select(Window.ScanTable->model()->index(row, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
    Window.ScanTable->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(Window.ScanTable, Qt::Key_C, Qt::ControlModifier);

    const QString header =
        "文件\t页码\t条码编号\t发文单位\t文种或刊名\t文号或期号\t主送单位\t文件标题\t"
        "秘密等级\t保密期限\t紧急程度\t成文日期\t发布层次\t条码制作单位\t"
        "条码制作日期\t自定义字段\t问题\n";
    const auto line = [](const QString& file, const QString& number, const QString& custom) {
        return file + "\t1\t" + number +
               "\t国务院办公厅\t通知\t国办发〔2026〕12号\t各省、自治区、直辖市人民政府\t"
               "\"关于公文条码的通知\n（第二行）\"\t秘密\t10年\t特急\t20260112\t公开发布\t"
               "办公厅秘书局\t20260113\t" +
               custom + "\t\n";
    };
    EXPECT_EQ(QApplication::clipboard()->text(),
              header + line(one, "K-0001", "附件：无") +
                  line(three, "K-0003", "\"'=HYPERLINK(\"\"x\"\")\""));
}

} // namespace
