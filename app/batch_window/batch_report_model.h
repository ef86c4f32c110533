// What a batch wrote and what not, as the batch window's table shows it: the
// rows that were not written first, so that a few failures among thousands
// of rows are in sight, then the cancelled, then the written, each kind in
// the table's row order.
#pragma once

#include "batch_run.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

enum EBatchReportColumn {
    BatchRowColumn,
    BatchNumberColumn,
    BatchStatusColumn,
    BatchFilesColumn,
    BatchMessageColumn,
    BatchReportColumnCount
};

class TBatchReportModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Results in any order; an empty list clears the table.
    void SetResults(std::vector<TBatchRowResult> results);
    // In the order shown.
    const std::vector<TBatchRowResult>& Results() const { return FResults; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TBatchRowResult> FResults;
};
