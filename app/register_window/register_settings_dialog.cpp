/*
 * Builds a form from the given settings and hands the edited values back through Settings(), which
 * the caller reads once the dialog is accepted. The store field shows the default register file as
 * its placeholder, and the file button fills that field from a save dialog. The scanner box lists
 * the system's serial ports, keeping each port's path as item data.
 */
#include "register_settings_dialog.h"

#include "store_location.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

TRegisterSettingsDialog::TRegisterSettingsDialog(const TRegisterSettings& settings, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("登记簿设置"));
    // Stays empty when DefaultRegisterFile throws, so the placeholder and the file dialog's
    // starting point are then blank.
    QString defaultFile;
    try {
        defaultFile = QString::fromStdString(DefaultRegisterFile().string());
    } catch (const TStoreError&) {
        // No home folder: the clerk names the store.
    }

    StoreEdit = new QLineEdit(settings.Store);
    StoreEdit->setPlaceholderText(defaultFile);
    StoreEdit->setMinimumWidth(420);
    FileButton = new QPushButton(QStringLiteral("选择文件…"));
    connect(FileButton, &QPushButton::clicked, this, [this, defaultFile] {
        // An empty field means the default file, so the file dialog starts there.
        const QString current = StoreEdit->text().isEmpty() ? defaultFile : StoreEdit->text();
        // A save dialog lets a file that does not exist yet be named; DontConfirmOverwrite means
        // choosing an existing file asks no question, since the dialog only records the name.
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("登记簿文件"), current, QStringLiteral("登记簿 (*.sqlite3);;所有文件 (*)"),
            nullptr, QFileDialog::DontConfirmOverwrite);
        if (!file.isEmpty()) StoreEdit->setText(file);
    });
    auto* store = new QHBoxLayout;
    store->addWidget(StoreEdit, 1);
    store->addWidget(FileButton);

    ClerkEdit = new QLineEdit(settings.Clerk);

    ScannerPortBox = new QComboBox;
    ScannerPortBox->setEditable(true);
    // Item 0 is the empty choice, no serial scanner; Settings() relies on it staying at index 0.
    ScannerPortBox->addItem(QString());
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        const QString described = port.description().isEmpty()
                                      ? port.systemLocation()
                                      : port.systemLocation() + QStringLiteral("（") + port.description() + QStringLiteral("）");
        // The shown text adds the description in full-width brackets, while the bare path is kept
        // as item data.
        ScannerPortBox->addItem(described, port.systemLocation());
    }
    // In an editable box this sets the edit text even when it matches no item, so a saved port
    // whose list entry carries a description appears here as the bare path.
    ScannerPortBox->setCurrentText(settings.ScannerPort);
    ScannerPortBox->lineEdit()->setPlaceholderText(QStringLiteral("不用串口（扫描枪以键盘方式输入）"));

    auto* hint = new QLabel(QStringLiteral(
        "留空则使用本机的登记簿文件。几位文书共用的登记簿可填 PostgreSQL 连接，"
        "例如 postgresql://clerk@oa-server/register（密码请放在 ~/.pgpass 中）。"));
    hint->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("登记簿："), store);
    form->addRow(QString(), hint);
    form->addRow(QStringLiteral("登记人："), ClerkEdit);
    form->addRow(QStringLiteral("扫描枪串口："), ScannerPortBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TRegisterSettings TRegisterSettingsDialog::Settings() const {
    // A port chosen from the list is its path; one typed is as typed.
    const int chosen = ScannerPortBox->findText(ScannerPortBox->currentText());
    const QString port = chosen > 0 ? ScannerPortBox->itemData(chosen).toString()
                                    : ScannerPortBox->currentText().trimmed();
    return {StoreEdit->text().trimmed(), ClerkEdit->text().trimmed(), port};
}
