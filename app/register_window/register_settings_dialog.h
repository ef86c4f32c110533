// 登记簿设置: where the register is kept (the user's own file, another file,
// or an office's PostgreSQL database) and the clerk's name.
#pragma once

#include "register_settings.h"

#include <QDialog>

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
};
