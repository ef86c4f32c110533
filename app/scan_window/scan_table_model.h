// The documents read, as the reading window's table shows them: a row a
// symbol in the order found, unread fields marked, ambiguous records tinted.
#pragma once

#include "scan_row.h"

#include <QAbstractTableModel>

#include <vector>

// What an unread field shows; copied and saved it is empty.
inline constexpr char16_t UnreadFieldText[] = u"（未读出）";
// What leads the problems of a record whose positions are ambiguous.
inline constexpr char16_t AmbiguousRecordText[] = u"有歧义：";

class TScanTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void AppendRow(TScanRow row);
    const std::vector<TScanRow>& Rows() const { return FRows; }
    // The row registered again, as a repeat, or its registration failed.
    void SetRegistration(size_t row, std::optional<TRegisterOutcome> outcome, QString error);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TScanRow> FRows;
};
