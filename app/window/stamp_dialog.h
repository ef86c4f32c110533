// Asked after an export when the fields came from the clerk's own document:
// put the symbol into it? Where on its first page, and as a new file or over
// the original. The answer is remembered for the next time.
#pragma once

#include "stamp_choice.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class TStampDialog : public QDialog {
    Q_OBJECT

public:
    TStampDialog(const QString& documentName, const TStampChoice& choice, QWidget* parent);

    TStampChoice Choice() const;

    QComboBox* Corner = nullptr;
    // 0 stands for "in the margin" (the spin boxes' special value).
    QDoubleSpinBox* Across = nullptr;
    QDoubleSpinBox* Down = nullptr;
    QCheckBox* ReplaceOriginal = nullptr;
};
