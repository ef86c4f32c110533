/*
 * Reads and writes the stamp choice in the program's QSettings under "stamp/". Loading falls back
 * key by key: an unknown corner name becomes top left, an offset that is absent, not a number or
 * outside 0–1000 mm becomes nothing, and a missing replace flag reads as false. Saving writes the
 * corner by its name and removes any offset key that has no value, so the next load finds it
 * absent rather than 0.
 */
#include "stamp_choice.h"

#include <QSettings>
#include <QString>

#include <utility>

namespace {

// The user's own settings file of the program (~/.config/trelvanic/trelvanic.conf).
QSettings Settings() {
    return QSettings(QStringLiteral("trelvanic"), QStringLiteral("trelvanic"));
}

std::optional<double> Millimetres(const QSettings& settings, const QString& key) {
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // For example, "12.5" gives 12.5 mm, while "-3", "1500" or "abc" give nothing, just as an
    // absent key does.
    if (!settings.contains(key) || !ok || value < 0 || value > 1000) return std::nullopt;
    return value;
}

} // namespace

TStampChoice LoadStampChoice() {
    const QSettings settings = Settings();
    TStampChoice choice;
    const std::string corner =
        settings.value(QStringLiteral("stamp/corner")).toString().toStdString();
    choice.Position.Corner = StampCornerNamed(corner).value_or(TStampCorner::TopLeft);
    choice.Position.XMillimetres = Millimetres(settings, QStringLiteral("stamp/x-mm"));
    choice.Position.YMillimetres = Millimetres(settings, QStringLiteral("stamp/y-mm"));
    choice.ReplaceOriginal = settings.value(QStringLiteral("stamp/replace")).toBool();
    return choice;
}

void SaveStampChoice(const TStampChoice& choice) {
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("stamp/corner"),
                      QString::fromLatin1(StampCornerName(choice.Position.Corner)));
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("stamp/x-mm"), choice.Position.XMillimetres},
          std::pair{QStringLiteral("stamp/y-mm"), choice.Position.YMillimetres}}) {
        if (value) {
            settings.setValue(key, *value);
        } else {
            settings.remove(key);
        }
    }
    settings.setValue(QStringLiteral("stamp/replace"), choice.ReplaceOriginal);
}
