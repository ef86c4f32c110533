// What the window says about an error: the program's own messages in the
// clerk's language through Qt's translations, the window's quoted texts
// ("The text is too big") as they stand, anything else as it came.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>

class TExceptionMessage {
    Q_DECLARE_TR_FUNCTIONS(TExceptionMessage)

public:
    static QString Of(const std::exception& error);
};
