/*
 * Loads and saves the register window's store, clerk and scanner port under fixed keys in the
 * program's settings, and opens the register from the saved store.
 */
#include "register_settings.h"

#include "store_location.h"

#include <QSettings>

namespace {

const QString StoreKey = QStringLiteral("register/store");
const QString ClerkKey = QStringLiteral("register/clerk");
const QString ScannerPortKey = QStringLiteral("register/scanner_port");

// The program's own settings file, which the stamp's choices share.
QSettings Settings() {
    return QSettings(QStringLiteral("trelvanic"), QStringLiteral("trelvanic"));
}

} // namespace

TRegisterSettings LoadRegisterSettings() {
    const QSettings settings = Settings();
    TRegisterSettings loaded;
    // A missing key reads as an empty string.
    loaded.Store = settings.value(StoreKey).toString();
    loaded.Clerk = settings.value(ClerkKey).toString();
    loaded.ScannerPort = settings.value(ScannerPortKey).toString();
    // An empty clerk falls back to the current user's name, so a later save stores that name.
    if (loaded.Clerk.isEmpty()) loaded.Clerk = QString::fromStdString(CurrentUserName());
    return loaded;
}

void SaveRegisterSettings(const TRegisterSettings& settings) {
    // Each save opens the settings anew; QSettings writes the changes out when the object is
    // destroyed, if not before.
    QSettings saved = Settings();
    saved.setValue(StoreKey, settings.Store);
    saved.setValue(ClerkKey, settings.Clerk);
    saved.setValue(ScannerPortKey, settings.ScannerPort);
}

std::unique_ptr<TOfficeRegister> OpenSettingsRegister(const TRegisterSettings& settings) {
    return std::make_unique<TOfficeRegister>(ConnectToStore(settings.Store.toStdString()));
}
