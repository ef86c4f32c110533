/*
 * Builds an information box with a standard icon, a selectable message naming the saved path and
 * the reason, an OK button and two action buttons. Copy path puts the shown path on the clipboard
 * and relabels its button. Open folder hands the file's folder to OpenFolder; when that returns
 * false, the button is disabled and given a tooltip. OK is the default button and takes the focus,
 * so Enter closes the box.
 */
#include "saved_document_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TSavedDocumentBox::TSavedDocumentBox(const QString& path, const QString& reason,
                                     QWidget* parent)
    : QDialog(parent),
      OpenFolder([](const QUrl& folder) { return QDesktopServices::openUrl(folder); }) {
    if (parent) setWindowTitle(parent->windowTitle());
    // The message and the copied text both use this form, so on Windows the user sees and pastes
    // backslashes.
    const QString shown = QDir::toNativeSeparators(path);
    auto* icon = new QLabel;
    // The icon is sized by the style's message-box metric, so it matches the icon of a standard
    // message box.
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                        .pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    Message = new QLabel(
        QStringLiteral("文档已保存为“%1”。\n\n没有打开它：%2\n可以打开它所在的文件夹，或复制路径后在文字处理软件中打开。")
            .arg(shown, reason));
    Message->setWordWrap(true);
    // The path can also be selected and copied by hand.
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Message->setMinimumWidth(420);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    // Action buttons of a button box leave the dialog open: the clerk may want both.
    OpenFolderButton = buttons->addButton(QStringLiteral("打开所在文件夹"), QDialogButtonBox::ActionRole);
    CopyPathButton = buttons->addButton(QStringLiteral("复制路径"), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(CopyPathButton, &QPushButton::clicked, this, [this, shown] {
        QApplication::clipboard()->setText(shown);
        CopyPathButton->setText(QStringLiteral("已复制路径"));
    });
    // absolutePath gives the file's folder, with a relative path resolved against the current
    // directory.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    connect(OpenFolderButton, &QPushButton::clicked, this, [this, folder] {
        // After one failure the button stays disabled for the rest of the box's life, so there is
        // no retry.
        if (OpenFolder(folder)) return;
        OpenFolderButton->setEnabled(false);
        OpenFolderButton->setToolTip(QStringLiteral("没有能打开文件夹的程序。"));
    });

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(Message, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    OkButton->setDefault(true);
    OkButton->setFocus();
}
