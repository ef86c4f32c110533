/*
 * Builds the read-only view of one register entry. A scrolling form of the ledger's columns with
 * the entry's cells sits beside a box with its symbol. Below them are a table of the notes' change
 * history and a Close button. The symbol is drawn again from the record, and when that fails a
 * note takes its place.
 */
#include "entry_dialog.h"

#include "entry_symbol.h"
#include "ledger_report.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Any item other than "signed_by" is shown under the other note's name.
QString NoteName(const std::string& what) {
    return what == "signed_by" ? QStringLiteral("签收人") : QStringLiteral("办理情况");
}

QLabel* ValueLabel(const std::string& text) {
    // A title's lines break where the record breaks them.
    auto* label = new QLabel(QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Long values wrap, and the clerk can select them with the mouse but not edit them.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TEntryDialog::TEntryDialog(const TRegisterEntry& entry, const std::vector<THistoryItem>& history,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("登记簿条目 %1（%2 %3）")
                       .arg(QString::number(entry.Id),
                            entry.Direction == TDirection::Sent ? QStringLiteral("发文")
                                                                : QStringLiteral("收文"),
                            QString::fromStdString(LedgerNumber(entry))));
    resize(760, 640);

    Values = new QWidget;
    auto* form = new QFormLayout(Values);
    const std::vector<std::string> columns = LedgerColumns();
    const std::vector<std::string> cells = LedgerCells(entry);
    // Cells are read by column index, so LedgerCells must give one cell for each of LedgerColumns'
    // columns, in the same order.
    for (size_t c = 0; c < columns.size(); ++c)
        form->addRow(QString::fromStdString(columns[c]) + u'：', ValueLabel(cells[c]));
    auto* scroll = new QScrollArea;
    scroll->setWidget(Values);
    scroll->setWidgetResizable(true);

    SymbolLabel = new QLabel;
    SymbolLabel->setAlignment(Qt::AlignCenter);
    const QImage symbol = EntrySymbolImage(entry.Record);
    // A null image means the record did not fit one symbol of the window's shape.
    if (symbol.isNull())
        SymbolLabel->setText(QStringLiteral("记录超出一个条码的容量，不显示条码。"));
    else
        SymbolLabel->setPixmap(QPixmap::fromImage(symbol));
    auto* symbolBox = new QGroupBox(QStringLiteral("条码"));
    (new QVBoxLayout(symbolBox))->addWidget(SymbolLabel);

    // A row is made for every history item up front, so each setItem below lands in an existing
    // row; the five columns match the five header labels.
    HistoryTable = new QTableWidget(static_cast<int>(history.size()), 5);
    HistoryTable->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("修改人"),
                                             QStringLiteral("项目"), QStringLiteral("原值"),
                                             QStringLiteral("新值")});
    HistoryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HistoryTable->verticalHeader()->hide();
    HistoryTable->horizontalHeader()->setStretchLastSection(true);
    for (size_t h = 0; h < history.size(); ++h) {
        const THistoryItem& item = history[h];
        // The stamp is cut to its first 19 characters, and any T among them shows as a space.
        const QStringList texts{QString::fromStdString(item.ChangedAt).left(19).replace(u'T', u' '),
                                QString::fromStdString(item.ChangedBy), NoteName(item.What),
                                QString::fromStdString(item.Before),
                                QString::fromStdString(item.After)};
        for (int c = 0; c < texts.size(); ++c)
            HistoryTable->setItem(static_cast<int>(h), c, new QTableWidgetItem(texts[c]));
    }
    HistoryTable->resizeColumnsToContents();
    auto* historyBox = new QGroupBox(QStringLiteral("签收人、办理情况的修改记录"));
    (new QVBoxLayout(historyBox))->addWidget(HistoryTable);
    // With no history the table shrinks to its header plus four pixels, so the empty box does not
    // take room from the values above.
    if (history.empty()) HistoryTable->setMaximumHeight(HistoryTable->horizontalHeader()->sizeHint().height() + 4);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The box's Close button has the reject role, so it closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* upper = new QHBoxLayout;
    upper->addWidget(scroll, 1);
    upper->addWidget(symbolBox);
    auto* layout = new QVBoxLayout(this);
    // Only the upper row stretches; the history and the buttons keep their own height.
    layout->addLayout(upper, 1);
    layout->addWidget(historyBox);
    layout->addWidget(buttons);
}
