/*
 * Picks the wording for an error by its dynamic type, testing the specific types first, then file
 * errors. Everything else, including a file error whose predicate is unknown, goes to ClerkMessage
 * by its what() text.
 */
#include "exception_message.h"

#include "core_message.h"
#include "file_error.h"
#include "file_output.h"
#include "gbk_codec.h"
#include "symbol_check.h"

#include <QDir>

#include <new>

QString TExceptionMessage::Of(const std::exception& error) {
    // The code point is written as U+ with at least four upper-case hex digits, so 0x1F gives
    // U+001F; below 0xA0 only the code is shown, from there on the character and its code
    // together.
    if (const auto* character = dynamic_cast<const TUnrepresentableCharacter*>(&error)) {
        const QString code = QStringLiteral("U+%1")
                                 .arg(static_cast<uint>(character->CodePoint), 4, 16,
                                      QLatin1Char('0'))
                                 .toUpper();
        const QString shown = character->CodePoint < 0xA0
                                  ? code
                                  : QStringLiteral("\"%1\" (%2)")
                                        .arg(QString::fromStdString(character->Character), code);
        return tr("The field \"%1\" contains the character %2, which code page 936 cannot "
                  "represent.")
            .arg(QString::fromStdString(character->Field), shown);
    }
    if (const auto* unwritten = dynamic_cast<const TCannotWrite*>(&error))
        return tr("Cannot write \"%1\": %2")
            .arg(QDir::toNativeSeparators(QString::fromStdU16String(unwritten->Path.u16string())),
                 ClerkSystemReason(QString::fromStdString(unwritten->Reason)));
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return tr("There is not enough memory for this step: close other programs or use "
                  "smaller files, and try again.");
    // The fault's own text follows on a new line, untranslated.
    if (dynamic_cast<const TSymbolMisread*>(&error))
        return tr("The barcode was not handed out: its picture does not read back as the record. "
                  "Please report this fault.") +
               QStringLiteral("\n") + QString::fromUtf8(error.what());
    // An empty result, for a predicate the windows do not know, falls through to the generic
    // wording below.
    if (const auto* file = dynamic_cast<const TFileError*>(&error)) {
        const QString clerk = ClerkFileError(file->Kind(), file->Source(), file->Predicate());
        if (!clerk.isEmpty()) return clerk;
    }
    return ClerkMessage(error.what());
}
