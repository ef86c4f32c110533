/*
 * Maps table columns onto a scanned symbol: fixed columns for file, page and problems, with one
 * column between them for each entry of DocumentFieldInfos. The register column's text comes from
 * the row's registration outcome rather than from the symbol.
 */
#include "scan_row.h"

#include <QStringList>

#include <string>

size_t FieldOfColumn(int column) {
    // Column 2 is field 0 and column 15 is field 13; a column outside the field range gives an
    // index past the fields.
    return static_cast<size_t>(column - ScanFirstFieldColumn);
}

QString ScanColumnTitle(int column) {
    if (column == ScanFileColumn) return QStringLiteral("文件");
    if (column == ScanPageColumn) return QStringLiteral("页码");
    if (column == ScanProblemsColumn) return QStringLiteral("问题");
    if (column == ScanRegisterColumn) return QStringLiteral("登记");
    // Any column not matched above is taken to be a field column.
    const std::string_view label = DocumentFieldInfos[FieldOfColumn(column)].Label;
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

QString ScanCellText(const TScannedSymbol& symbol, int column) {
    if (column == ScanFileColumn) return QString::fromStdString(symbol.File);
    if (column == ScanPageColumn) return QString::number(symbol.Page);
    if (column == ScanProblemsColumn) {
        QStringList problems;
        for (const std::string& problem : symbol.Parsed.Problems)
            problems << QString::fromStdString(problem);
        return problems.join(u' ');
    }
    const size_t field = FieldOfColumn(column);
    // An unread field is empty when copied or saved, not the placeholder the table shows.
    if (!symbol.Parsed.Read[field]) return {};
    return QString::fromStdString(FieldText(symbol, field))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString RegistrationText(const TScanRow& row) {
    // Without an outcome, "未登记" shows only when registering failed; with no register at all the
    // cell stays empty.
    if (!row.Registration) return row.RegistrationError.isEmpty() ? QString() : QStringLiteral("未登记");
    const QString number = QString::fromStdString(LedgerNumber(row.Registration->Entry));
    // Any result other than Registered means the record was found already registered, and the
    // number is that of the earlier entry.
    if (row.Registration->Result != TRegistration::Registered) return QStringLiteral("重复：见 %1").arg(number);
    // RepeatOf marks an entry registered again on purpose through 仍然登记.
    return row.Registration->Entry.RepeatOf ? QStringLiteral("已登记 %1（重复登记）").arg(number)
                                            : QStringLiteral("已登记 %1").arg(number);
}
