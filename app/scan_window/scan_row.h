// One symbol read from a scan as the reading window lists it, and the
// columns every view of the list shares: file, page, the fourteen fields,
// problems, in the order of the CSV ledger.
#pragma once

#include "office_register.h"
#include "scan_report.h"

#include <QImage>
#include <QString>

struct TScanRow {
    TScannedSymbol Symbol;
    // The page around the symbol, scaled down, its corners outlined.
    QImage Thumbnail;
    // What the register made of it: its new entry, or the entry it repeats;
    // nothing where the window has no register or registering failed (why:
    // RegistrationError).
    std::optional<TRegisterOutcome> Registration;
    QString RegistrationError;
};

inline constexpr int ScanFileColumn = 0;
inline constexpr int ScanPageColumn = 1;
inline constexpr int ScanFirstFieldColumn = 2;
inline constexpr int ScanProblemsColumn =
    ScanFirstFieldColumn + static_cast<int>(DocumentFieldInfos.size());
inline constexpr int ScanColumnCount = ScanProblemsColumn + 1;
// The window's table only: the row's entry in the register (not copied or
// saved, which keep the ledger's columns).
inline constexpr int ScanRegisterColumn = ScanColumnCount;

// The field a column between ScanFirstFieldColumn and ScanProblemsColumn holds.
size_t FieldOfColumn(int column);

QString ScanColumnTitle(int column);

// "已登记 2026-0001", "重复：见 2026-0001", "未登记"; empty without a register.
QString RegistrationText(const TScanRow& row);

// The value as copied and saved: the file as the user named it, the page,
// a field's text with its lines joined by LF (empty when not read), the
// problems joined by blanks.
QString ScanCellText(const TScannedSymbol& symbol, int column);
