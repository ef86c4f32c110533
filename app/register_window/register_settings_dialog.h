// 登记簿设置: where the register is kept (the user's own file, another file,
// or an office's PostgreSQL database), the clerk's name and the serial port
// of a handheld scanner.
#pragma once

#include "register_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TRegisterSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TRegisterSettingsDialog(const TRegisterSettings& settings, QWidget* parent = nullptr);

    TRegisterSettings Settings() const;

    QLineEdit* StoreEdit = nullptr;
    QPushButton* FileButton = nullptr;
    QLineEdit* ClerkEdit = nullptr;
    // The ports the system has, or one typed.
    QComboBox* ScannerPortBox = nullptr;
};
