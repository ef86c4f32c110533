// A field that a receiving office would not read back as meant (a caret, the
// end mark, control characters), said to the clerk.
#pragma once

#include "field_warnings.h"

#include <QCoreApplication>
#include <QString>

class TFieldWarningMessage {
    Q_DECLARE_TR_FUNCTIONS(TFieldWarningMessage)

public:
    static QString Of(const TFieldWarning& warning);
};
