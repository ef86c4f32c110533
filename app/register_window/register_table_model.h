// The register as the window's table: the entries the filter finds, newest
// first, fetched a page at a time as the view scrolls so that a register of
// a hundred thousand entries opens at once and holds only what was seen.
// 签收人 and 办理情况 are edited in place and saved at once.
#pragma once

#include "office_register.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <vector>

enum TRegisterColumn {
    RegisterIdColumn,
    RegisterNumberColumn,
    RegisterTimeColumn,
    RegisterDirectionColumn,
    RegisterBarcodeColumn,
    RegisterUnitColumn,
    RegisterDocumentNumberColumn,
    RegisterTitleColumn,
    RegisterSecrecyColumn,
    RegisterUrgencyColumn,
    RegisterDateColumn,
    RegisterSignedByColumn,
    RegisterHandlingColumn,
    RegisterColumnCount
};

class TRegisterTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int64_t PageSize = 200;

    using QAbstractTableModel::QAbstractTableModel;

    // The register shown (none: an empty table) and the clerk its notes are
    // changed by. Shows the filter's first page. The model keeps the
    // register: an editor still open when the window closes commits into it.
    void SetRegister(std::unique_ptr<TOfficeRegister> office, const TRegisterOptions& options);
    TOfficeRegister* Register() const { return FRegister.get(); }
    // Shows the first page of what the filter finds; its order, offset and
    // limit are the model's own.
    void SetFilter(TRegisterFilter filter);
    // Again from the first page: entries registered since appear.
    void Refresh();

    const TRegisterFilter& Filter() const { return FFilter; }
    // What the filter found when last asked; the rows fetched may be fewer.
    int64_t Total() const { return FTotal; }
    const TRegisterEntry& EntryAt(int row) const { return FEntries[static_cast<size_t>(row)]; }
    // The row an entry is shown in, or -1.
    int RowOf(int64_t id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Saves the note; a failure is reported by NotesFailed and the cell keeps
    // what the register holds.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The register could not be read: the message names the store.
    void StoreFailed(const QString& message);
    void NotesFailed(const QString& message);

private:
    void Reload();

    std::unique_ptr<TOfficeRegister> FRegister;
    TRegisterOptions FOptions;
    TRegisterFilter FFilter;
    int64_t FTotal = 0;
    std::vector<TRegisterEntry> FEntries;
    // The next page's offset, and whether the last page was full.
    int64_t FOffset = 0;
    bool FMore = false;
};
