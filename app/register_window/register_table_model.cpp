/*
 * Presents the register's entries as a Qt table, newest first, loaded in pages of PageSize as the
 * view asks through canFetchMore and fetchMore. SetRegister, SetFilter and Refresh all go through
 * Reload, which clears the rows, asks the register for the count and fetches the first page. Cell
 * text comes from the entry's own members, or from its parsed record through a fixed mapping from
 * column to field. Only the two note columns are editable, and each edit is saved to the register
 * at once through SetNotes. Store failures are reported by the StoreFailed and NotesFailed signals
 * rather than thrown to the view.
 */
#include "register_table_model.h"

#include "record_parser.h"

#include <QBrush>
#include <QColor>

#include <exception>

namespace {

// Background of rows whose entry has RepeatOf set.
const QColor RepeatColour(255, 240, 200);

// The fields a column shows, by DocumentFieldInfos.
constexpr size_t FieldOfColumn(int column) {
    // The returned numbers index DocumentFieldInfos and entry.Parsed.Read; any column not listed,
    // in practice the date column, maps to 9.
    switch (column) {
    case RegisterBarcodeColumn: return 0;
    case RegisterUnitColumn: return 1;
    case RegisterDocumentNumberColumn: return 3;
    case RegisterTitleColumn: return 5;
    case RegisterSecrecyColumn: return 6;
    case RegisterUrgencyColumn: return 8;
    default: return 9; // RegisterDateColumn
    }
}

bool IsFieldColumn(int column) {
    // Relies on the enum keeping the barcode to date columns contiguous.
    return column >= RegisterBarcodeColumn && column <= RegisterDateColumn;
}

bool IsNoteColumn(int column) {
    return column == RegisterSignedByColumn || column == RegisterHandlingColumn;
}

QString FieldText(const TRegisterEntry& entry, size_t field) {
    // A field the parser did not read shows as empty rather than whatever its member holds.
    if (!entry.Parsed.Read[field]) return {};
    return QString::fromStdString(RecordText(entry.Parsed.Fields.*DocumentFieldInfos[field].Member));
}

QString DirectionText(TDirection direction) {
    return direction == TDirection::Sent ? QStringLiteral("发文") : QStringLiteral("收文");
}

// The whole value, a title's lines included.
QString CellText(const TRegisterEntry& entry, int column) {
    switch (column) {
    case RegisterIdColumn: return QString::number(entry.Id);
    case RegisterNumberColumn: return QString::fromStdString(LedgerNumber(entry));
    case RegisterTimeColumn:
        // 2026-12-13T09:30:05+08:00 as 2026-12-13 09:30: the clerk's own time.
        return QString::fromStdString(entry.RegisteredAt).left(16).replace(u'T', u' ');
    case RegisterDirectionColumn: return DirectionText(entry.Direction);
    case RegisterSignedByColumn: return QString::fromStdString(entry.SignedBy);
    case RegisterHandlingColumn: return QString::fromStdString(entry.Handling);
    default: return FieldText(entry, FieldOfColumn(column));
    }
}

QString ColumnTitle(int column) {
    switch (column) {
    case RegisterIdColumn: return QStringLiteral("序号");
    case RegisterNumberColumn: return QStringLiteral("编号");
    case RegisterTimeColumn: return QStringLiteral("登记时间");
    case RegisterDirectionColumn: return QStringLiteral("收/发");
    case RegisterSecrecyColumn: return QStringLiteral("密级");
    case RegisterSignedByColumn: return QStringLiteral("签收人");
    case RegisterHandlingColumn: return QStringLiteral("办理情况");
    // The barcode, unit, document number, title, urgency and date columns take their labels from
    // DocumentFieldInfos; secrecy has its own title above.
    default: return QString::fromUtf8(DocumentFieldInfos[FieldOfColumn(column)].Label);
    }
}

} // namespace

void TRegisterTableModel::SetRegister(std::unique_ptr<TOfficeRegister> office,
                                      const TRegisterOptions& options) {
    FRegister = std::move(office);
    FOptions = options;
    Reload();
}

void TRegisterTableModel::SetFilter(TRegisterFilter filter) {
    FFilter = std::move(filter);
    Reload();
}

void TRegisterTableModel::Refresh() {
    Reload();
}

int TRegisterTableModel::RowOf(int64_t id) const {
    for (size_t row = 0; row < FEntries.size(); ++row)
        if (FEntries[row].Id == id) return static_cast<int>(row);
    return -1;
}

void TRegisterTableModel::Reload() {
    // Clearing inside the reset bracket keeps views from reading rows that no longer exist. The
    // error signal waits until endResetModel, so its handler sees a consistent, empty model.
    beginResetModel();
    FEntries.clear();
    FOffset = 0;
    FTotal = 0;
    FMore = false;
    QString failure;
    if (FRegister) {
        try {
            FTotal = FRegister->Count(FFilter);
            // No matching entries, or a failed count, leaves FMore false, and no page is fetched.
            FMore = FTotal > 0;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    endResetModel();
    if (!failure.isEmpty()) emit StoreFailed(failure);
    // The first page at once: a view that is not shown yet asks for none.
    if (FMore) fetchMore({});
}

int TRegisterTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FEntries.size());
}

int TRegisterTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RegisterColumnCount;
}

bool TRegisterTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && FMore;
}

void TRegisterTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    TRegisterFilter page = FFilter;
    page.Order = TRegisterOrder::Registered;
    page.Descending = true;
    page.Offset = FOffset;
    page.Limit = PageSize;
    std::vector<TRegisterEntry> fetched;
    try {
        fetched = FRegister->List(page);
    } catch (const std::exception& error) {
        FMore = false;
        emit StoreFailed(QString::fromUtf8(error.what()));
        return;
    }
    FOffset += static_cast<int64_t>(fetched.size());
    // Decided before repeats are dropped: a full page means more may follow, even if every row in
    // it was already shown.
    FMore = fetched.size() == static_cast<size_t>(PageSize);
    // Entries other clerks registered since the first page push the rest
    // down: what comes round again is not shown twice.
    if (!FEntries.empty()) {
        const int64_t last = FEntries.back().Id;
        // Suppose the shown rows end at Id 301 and three entries were registered since. The page
        // at offset 200 then begins 303, 302, 301, which were all shown already, and only those
        // are dropped.
        std::erase_if(fetched, [last](const TRegisterEntry& entry) { return entry.Id >= last; });
    }
    // If nothing is left, no rows are inserted, but FMore may still be true, so the view can ask
    // again.
    if (fetched.empty()) return;
    const int first = static_cast<int>(FEntries.size());
    beginInsertRows({}, first, first + static_cast<int>(fetched.size()) - 1);
    FEntries.insert(FEntries.end(), std::make_move_iterator(fetched.begin()),
                    std::make_move_iterator(fetched.end()));
    endInsertRows();
}

QVariant TRegisterTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TRegisterEntry& entry = EntryAt(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = CellText(entry, column);
        // A row holds one line: a title shows its first.
        return column == RegisterTitleColumn ? text.section(QStringLiteral("\r\n"), 0, 0) : text;
    }
    case Qt::EditRole:
        return CellText(entry, column);
    case Qt::ToolTipRole:
        // The Id cell of a repeat names the entry it repeats. Other field and note cells show
        // their full text, which matters for titles cut to one line.
        if (column == RegisterIdColumn && entry.RepeatOf)
            return QStringLiteral("重复登记，见序号 %1").arg(*entry.RepeatOf);
        return IsFieldColumn(column) || IsNoteColumn(column) ? QVariant(CellText(entry, column))
                                                              : QVariant();
    case Qt::BackgroundRole:
        return entry.RepeatOf ? QVariant(QBrush(RepeatColour)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == RegisterIdColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant TRegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return ColumnTitle(section);
}

Qt::ItemFlags TRegisterTableModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the signed-by and handling columns are editable; the rest keep the base flags.
    return IsNoteColumn(index.column()) ? flags | Qt::ItemIsEditable : flags;
}

bool TRegisterTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !IsNoteColumn(index.column()) || !FRegister)
        return false;
    TRegisterEntry& entry = FEntries[static_cast<size_t>(index.row())];
    const std::string text = value.toString().toStdString();
    const bool signedBy = index.column() == RegisterSignedByColumn;
    QString failure;
    try {
        // Only the edited column's note is passed; the other is nullopt.
        const std::optional<TRegisterEntry> saved =
            FRegister->SetNotes(entry.Id, signedBy ? std::optional(text) : std::nullopt,
                                signedBy ? std::nullopt : std::optional(text), FOptions);
        // A saved entry replaces the row's copy, so the cell shows what the register stored. No
        // entry back is treated as the entry being gone.
        if (saved)
            entry = *saved;
        else
            failure = QStringLiteral("登记簿中已没有这一条目。");
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Saved, or back to what the register holds.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), RegisterColumnCount - 1));
    if (failure.isEmpty()) return true;
    // The message names the Id and the column title, followed by the store's error.
    emit NotesFailed(QStringLiteral("序号 %1 的%2未能保存，已恢复原值。\n%3")
                         .arg(QString::number(entry.Id), ColumnTitle(index.column()), failure));
    return false;
}
