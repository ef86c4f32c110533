// The information that a document was saved but not opened: it names the
// file and the reason in Chinese, with Qt's own button in Chinese too; copying
// the path and opening the folder leave it open, and a folder that nothing
// opens is said on its button.
#include "window_test_environment.h"

#include "saved_document_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

TEST(SavedDocumentBox, NamesTheFileAndOffersItsFolderAndPath) {
    const QString path = QDir::temp().filePath(QStringLiteral("公文/A-1.docx"));
    TSavedDocumentBox box(path, QStringLiteral("系统没有设置打开 .docx 文档的程序。"));
    const QString text = box.Message->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("文档已保存为“%1”。").arg(QDir::toNativeSeparators(path))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("系统没有设置打开 .docx 文档的程序"))) << text.toStdString();
    EXPECT_EQ(box.OkButton->text(), QStringLiteral("确定")) << "Qt's translation";

    QList<QUrl> opened;
    bool opens = true;
    box.OpenFolder = [&](const QUrl& folder) {
        opened << folder;
        return opens;
    };
    box.show();
    QTest::mouseClick(box.CopyPathButton, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QDir::toNativeSeparators(path));
    QTest::mouseClick(box.OpenFolderButton, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absolutePath())});
    EXPECT_TRUE(box.isVisible()) << "neither button closes the box";
    EXPECT_TRUE(box.OpenFolderButton->isEnabled());

    opens = false;
    QTest::mouseClick(box.OpenFolderButton, Qt::LeftButton);
    EXPECT_FALSE(box.OpenFolderButton->isEnabled());
    EXPECT_FALSE(box.OpenFolderButton->toolTip().isEmpty());
}

} // namespace
