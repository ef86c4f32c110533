#include "tab_separated_text.h"

#include "csv_cell.h"
#include "scan_row.h"

#include <QRegularExpression>

namespace {

// A scanned record is untrusted: a pasted cell is kept from running as a
// formula as the CSV's are.
QString Cell(QString value) {
    if (LooksLikeFormula(value.toStdString())) value.prepend(u'\'');
    static const QRegularExpression needsQuotes(QStringLiteral("[\t\r\n\"]"));
    if (!value.contains(needsQuotes)) return value;
    return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString TabSeparatedText(const std::vector<const TScannedSymbol*>& symbols) {
    QStringList cells;
    for (int column = 0; column < ScanColumnCount; ++column)
        cells << ScanColumnTitle(column);
    QString text = cells.join(u'\t') + u'\n';
    for (const TScannedSymbol* symbol : symbols) {
        cells.clear();
        for (int column = 0; column < ScanColumnCount; ++column)
            cells << Cell(ScanCellText(*symbol, column));
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}
