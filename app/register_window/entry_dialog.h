// One entry of the register whole: its number, when, by whom and from where
// it was registered, the fourteen fields, the problems of its record, the
// entry it repeats, its notes with their history, and its symbol.
#pragma once

#include "register_entry.h"

#include <QDialog>

#include <vector>

class QLabel;
class QTableWidget;

class TEntryDialog : public QDialog {
    Q_OBJECT

public:
    TEntryDialog(const TRegisterEntry& entry, const std::vector<THistoryItem>& history,
                 QWidget* parent = nullptr);

    // The labelled values, in the ledger's columns.
    QWidget* Values = nullptr;
    QLabel* SymbolLabel = nullptr;
    QTableWidget* HistoryTable = nullptr;
};
