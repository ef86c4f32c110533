/*
 * Turns a batch's row results into a five-column, read-only table for Qt views. SetResults sorts
 * the results by status rank (failed, then cancelled, then written) and then by row number, and
 * swaps them in inside a model reset, so views reload the table whole. data and headerData answer
 * only from that stored vector. One helper gives the cell text for both the display and tooltip
 * roles, and failed and cancelled rows are coloured through the foreground role.
 */
#include "batch_report_model.h"

#include "batch_row_message.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

#include <algorithm>

namespace {

const QColor FailedColour(170, 20, 20);
const QColor CancelledColour(128, 128, 128);

// Lower ranks sort first. The fallback 3 is reached only by a status value outside the three
// cases, and such a row sorts after the written rows.
int Rank(TBatchStatus status) {
    switch (status) {
    case TBatchStatus::Failed:
        return 0;
    case TBatchStatus::Cancelled:
        return 1;
    case TBatchStatus::Written:
        return 2;
    }
    return 3;
}

// Joins the row's file names with "; ", so a.docx and a.png become "a.docx; a.png". A row with no
// files gives an empty string.
QString FilesText(const TBatchRowResult& result) {
    QStringList files;
    for (const std::string& file : result.Files)
        files << QString::fromStdString(file);
    return files.join(QStringLiteral("; "));
}

QVariant CellText(const TBatchRowResult& result, int column) {
    switch (column) {
    case BatchRowColumn:
        // Stored as a number rather than text, so the view shows it as an integer; data
        // right-aligns this column.
        return static_cast<qulonglong>(result.Row);
    case BatchNumberColumn:
        return QString::fromStdString(result.BarcodeNumber);
    case BatchStatusColumn:
        return BatchStatusText(result.Status);
    case BatchFilesColumn:
        return FilesText(result);
    case BatchMessageColumn:
        return BatchRowMessage(result);
    default:
        return {};
    }
}

} // namespace

void TBatchReportModel::SetResults(std::vector<TBatchRowResult> results) {
    // The row number breaks ties within a rank. For example, row 7 written, row 3 failed and row 5
    // failed end up in the order 3, 5, 7. The by-value copy is sorted before beginResetModel, so
    // views keep the old rows until the reset.
    std::stable_sort(results.begin(), results.end(),
                     [](const TBatchRowResult& a, const TBatchRowResult& b) {
                         const int rankA = Rank(a.Status);
                         const int rankB = Rank(b.Status);
                         return rankA != rankB ? rankA < rankB : a.Row < b.Row;
                     });
    beginResetModel();
    FResults = std::move(results);
    endResetModel();
}

int TBatchReportModel::rowCount(const QModelIndex& parent) const {
    // Flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(FResults.size());
}

int TBatchReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : BatchReportColumnCount;
}

QVariant TBatchReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Views ask only for rows below rowCount, so the row indexes FResults within range.
    const TBatchRowResult& result = FResults[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(result, index.column());
    case Qt::ToolTipRole:
        // A long message or file list is cut off in its cell.
        return index.column() == BatchMessageColumn || index.column() == BatchFilesColumn
                   ? CellText(result, index.column())
                   : QVariant();
    case Qt::ForegroundRole:
        if (result.Status == TBatchStatus::Failed) return QBrush(FailedColour);
        if (result.Status == TBatchStatus::Cancelled) return QBrush(CancelledColour);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == BatchRowColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant();
    default:
        return {};
    }
}

QVariant TBatchReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column titles are given; the vertical header gets nothing, and the window hides it.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
    case BatchRowColumn:
        return QStringLiteral("行号");
    case BatchNumberColumn:
        return QStringLiteral("条码编号");
    case BatchStatusColumn:
        return QStringLiteral("状态");
    case BatchFilesColumn:
        return QStringLiteral("文件");
    case BatchMessageColumn:
        return QStringLiteral("说明");
    default:
        return {};
    }
}
