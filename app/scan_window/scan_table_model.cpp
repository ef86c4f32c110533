/*
 * Holds TScanRow values in the order they arrive and answers each view role from them: display
 * text, the whole value as tooltip, gray italics for unread fields, a tint for ambiguous records,
 * and the registration outcome in the register column. AppendRow and SetRegistration are the only
 * changes, and each announces itself to attached views.
 */
#include "scan_table_model.h"

#include <QBrush>
#include <QFileInfo>
#include <QFont>

namespace {

const QColor UnreadColour(128, 128, 128);
const QColor AmbiguousColour(255, 240, 200);
const QColor RepeatColour(255, 215, 200);

// Only field columns can be unread; file, page, problems and register columns never are.
bool IsUnread(const TScannedSymbol& symbol, int column) {
    return column >= ScanFirstFieldColumn && column < ScanProblemsColumn &&
           !symbol.Parsed.Read[FieldOfColumn(column)];
}

QVariant DisplayOf(const TScannedSymbol& symbol, int column) {
    // The cell shows the file's name alone, while the tooltip keeps the path as given.
    if (column == ScanFileColumn) {
        const QString file = ScanCellText(symbol, column);
        const QString name = QFileInfo(file).fileName();
        return name.isEmpty() ? file : name;
    }
    // The page goes out as a number, not as text.
    if (column == ScanPageColumn) return symbol.Page;
    if (IsUnread(symbol, column)) return QString::fromUtf16(UnreadFieldText);
    QString text = ScanCellText(symbol, column);
    if (column == ScanProblemsColumn && symbol.Parsed.Ambiguous)
        text.prepend(QString::fromUtf16(AmbiguousRecordText));
    // A table row holds one line; the tooltip shows the lines.
    return text.replace(u'\n', QStringLiteral(" ↵ "));
}

} // namespace

// beginInsertRows and endInsertRows bracket the push so views add the one row without a reset.
void TScanTableModel::AppendRow(TScanRow row) {
    const int at = static_cast<int>(FRows.size());
    beginInsertRows({}, at, at);
    FRows.push_back(std::move(row));
    endInsertRows();
}

// The row index must be one already appended; only the register cell is announced as changed.
void TScanTableModel::SetRegistration(size_t row, std::optional<TRegisterOutcome> outcome, QString error) {
    FRows[row].Registration = std::move(outcome);
    FRows[row].RegistrationError = std::move(error);
    const QModelIndex cell = index(static_cast<int>(row), ScanRegisterColumn);
    emit dataChanged(cell, cell);
}

int TScanTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TScanTableModel::columnCount(const QModelIndex& parent) const {
    // The column past ScanColumnCount is ScanRegisterColumn, shown in the window's table only.
    return parent.isValid() ? 0 : ScanColumnCount + 1;
}

QVariant TScanTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TScanRow& row = FRows[static_cast<size_t>(index.row())];
    const TScannedSymbol& symbol = row.Symbol;
    const int column = index.column();
    // Handled first: the register column is no field column, and the field path below would look
    // it up among the fields.
    if (column == ScanRegisterColumn) {
        const bool repeat = row.Registration && row.Registration->Result != TRegistration::Registered;
        switch (role) {
        case Qt::DisplayRole:
            return RegistrationText(row);
        case Qt::ToolTipRole:
            return row.RegistrationError.isEmpty() ? QVariant() : QVariant(row.RegistrationError);
        case Qt::BackgroundRole:
            // A repeat and a failed registration share one tint, so both stand out for the clerk.
            return repeat || !row.RegistrationError.isEmpty() ? QVariant(QBrush(RepeatColour)) : QVariant();
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return DisplayOf(symbol, column);
    case Qt::ToolTipRole:
        // The whole value: the file's path, a title's lines.
        return IsUnread(symbol, column) ? QVariant() : QVariant(ScanCellText(symbol, column));
    case Qt::FontRole:
        if (IsUnread(symbol, column)) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        return IsUnread(symbol, column) ? QVariant(QBrush(UnreadColour)) : QVariant();
    case Qt::BackgroundRole:
        // The ambiguous tint covers every cell of the row except the register cell.
        return symbol.Parsed.Ambiguous ? QVariant(QBrush(AmbiguousColour)) : QVariant();
    default:
        return {};
    }
}

QVariant TScanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return ScanColumnTitle(section);
}
