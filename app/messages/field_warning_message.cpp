/*
 * Words a field warning for the clerk: either a separator found in the field, or a list of its
 * control bytes with the pictures the document shows for them.
 */
#include "field_warning_message.h"

#include <QStringList>

QString TFieldWarningMessage::Of(const TFieldWarning& warning) {
    const QString field = QString::fromUtf8(warning.Field->Label);
    // Every kind other than Control is a separator: EndMark names "^|", and any other kind names
    // the caret alone.
    if (warning.What != TFieldWarning::EWhat::Control)
        return tr("The field \"%1\" holds %2, which separates the barcode's fields: an office "
                  "reading the barcode loses fields, the barcode number among them.")
            .arg(field, warning.What == TFieldWarning::EWhat::EndMark ? QStringLiteral("\"^|\"")
                                                                       : QStringLiteral("\"^\""));
    QStringList controls, pictures;
    for (const char c : warning.Controls) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte is shown as \x and two upper-case hex digits, so 9 gives \x09 and 27 gives
        // \x1B.
        controls << QStringLiteral("\\x") +
                        QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        pictures << QString(QChar(static_cast<char16_t>(ControlPicture(byte))));
    }
    return tr("The field \"%1\" holds invisible control characters (%2): the barcode carries "
              "them as they are, the document shows them as %3.")
        .arg(field, controls.join(QStringLiteral(", ")), pictures.join(QStringLiteral(" ")));
}
