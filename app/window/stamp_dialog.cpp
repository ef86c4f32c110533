/*
 * Builds the dialog from a saved TStampChoice, and Choice reads a new one back from the widgets.
 * The caller reads Choice after the dialog is accepted, since OK and Cancel only accept or reject.
 * Each spin box shows an absent offset as its minimum, 0, with the special text, and Choice turns
 * 0 back into nothing.
 */
#include "stamp_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox* OffsetBox(const std::optional<double>& millimetres, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    // A saved offset above 300 mm is clamped to 300 by setValue, although loading accepts values
    // up to 1000.
    box->setRange(0, 300);
    box->setDecimals(1);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setSpecialValueText(TStampDialog::tr("in the margin"));
    // No offset becomes 0, the minimum, which the box shows as its special text.
    box->setValue(millimetres.value_or(0));
    return box;
}

std::optional<double> Offset(const QDoubleSpinBox* box) {
    // An offset of exactly 0 mm therefore cannot be chosen: 12.5 reads back as 12.5, and 0 reads
    // back as nothing.
    return box->value() == box->minimum() ? std::nullopt : std::optional(box->value());
}

} // namespace

TStampDialog::TStampDialog(const QString& documentName, const TStampChoice& choice, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Put the barcode into the document"));
    auto* layout = new QVBoxLayout(this);
    auto* question =
        new QLabel(tr("Put the barcode into \"%1\", on its first page in front of the text?")
                       .arg(documentName),
                   this);
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* form = new QFormLayout;
    Corner = new QComboBox(this);
    // The index is cast to and from TStampCorner, so these items must stay in the order of that
    // enum's values.
    Corner->addItems({tr("top left"), tr("top right"), tr("bottom left"), tr("bottom right")});
    Corner->setCurrentIndex(static_cast<int>(choice.Position.Corner));
    form->addRow(tr("Corner of the page:"), Corner);
    Across = OffsetBox(choice.Position.XMillimetres, this);
    form->addRow(tr("From the side edge:"), Across);
    Down = OffsetBox(choice.Position.YMillimetres, this);
    form->addRow(tr("From the top or bottom edge:"), Down);
    layout->addLayout(form);

    ReplaceOriginal = new QCheckBox(tr("Replace the original document"), this);
    ReplaceOriginal->setChecked(choice.ReplaceOriginal);
    layout->addWidget(ReplaceOriginal);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TStampChoice TStampDialog::Choice() const {
    TStampChoice choice;
    // This cast is the inverse of the setCurrentIndex call in the constructor, so the combo's item
    // order decides which corner comes back.
    choice.Position.Corner = static_cast<TStampCorner>(Corner->currentIndex());
    choice.Position.XMillimetres = Offset(Across);
    choice.Position.YMillimetres = Offset(Down);
    choice.ReplaceOriginal = ReplaceOriginal->isChecked();
    return choice;
}
