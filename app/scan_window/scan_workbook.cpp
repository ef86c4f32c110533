/*
 * Builds the workbook with libxlsxwriter inside a temporary folder, then reads the built file back
 * and passes its bytes to WriteFileWhole for the target. BuildWorkbook writes a header row of
 * column titles and then one row per symbol. It keeps going after a library error but reports only
 * the first one. Every failure, whether the scratch folder, the build or the read-back, reaches
 * the caller as CannotWrite's Exception naming the target path.
 */
#include "scan_workbook.h"

#include "exception.h"
#include "file_output.h"
#include "scan_row.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <string>

namespace {

constexpr char What[] = "the workbook";
constexpr char SheetName[] = "公文条码";

[[noreturn]] void CannotWrite(const std::filesystem::path& path, const std::string& reason) {
    throw Exception("Cannot write " + std::string(What) + " \"" + path.string() + "\": " + reason +
                    ".");
}

// Widths in characters: a path, a page number, a field, the long values.
double WidthOf(int column) {
    if (column == ScanFileColumn) return 30;
    if (column == ScanPageColumn) return 6;
    if (column == ScanProblemsColumn) return 40;
    // Every other column holds a document field; multi-line fields get the wider column.
    return DocumentFieldInfos[FieldOfColumn(column)].MultiLine ? 36 : 14;
}

// Builds the workbook at `built`; the first error libxlsxwriter reports.
lxw_error BuildWorkbook(const std::string& built, std::string scratch,
                        const std::vector<TScannedSymbol>& symbols) {
    lxw_workbook_options options{};
    // Its own temporary files stay in the private folder too.
    options.tmpdir = scratch.data();
    lxw_workbook* workbook = workbook_new_opt(built.c_str(), &options);
    if (workbook == nullptr) return LXW_ERROR_CREATING_XLSX_FILE;
    lxw_error first = LXW_NO_ERROR;
    // Later errors are ignored, so the message names the earliest failure.
    const auto keep = [&first](lxw_error error) {
        if (first == LXW_NO_ERROR) first = error;
    };

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, SheetName);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* cell = workbook_add_format(workbook);
    format_set_align(cell, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* lines = workbook_add_format(workbook);
    format_set_align(lines, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(lines);

    for (lxw_col_t column = 0; column < ScanColumnCount; ++column) {
        const int at = static_cast<int>(column);
        keep(worksheet_set_column(sheet, column, column, WidthOf(at), nullptr));
        keep(worksheet_write_string(sheet, 0, column, ScanColumnTitle(at).toStdString().c_str(),
                                    header));
    }
    // Freezing below row 0 keeps the header in sight while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_row_t row = 1;
    for (const TScannedSymbol& symbol : symbols) {
        for (lxw_col_t column = 0; column < ScanColumnCount; ++column) {
            const int at = static_cast<int>(column);
            // The page goes in as a number, so the spreadsheet sorts it numerically.
            if (at == ScanPageColumn) {
                keep(worksheet_write_number(sheet, row, column, symbol.Page, cell));
                continue;
            }
            // Strings stay strings: a scanned value never becomes a formula.
            const QString text = ScanCellText(symbol, at);
            // An empty value leaves the cell blank rather than writing an empty string.
            if (text.isEmpty()) continue;
            keep(worksheet_write_string(sheet, row, column, text.toStdString().c_str(),
                                        text.contains(u'\n') ? lines : cell));
        }
        ++row;
    }
    // Closing is what writes the file and frees the workbook; its error counts like any other.
    keep(workbook_close(workbook));
    return first;
}

} // namespace

void WriteScanWorkbook(const std::filesystem::path& path,
                       const std::vector<TScannedSymbol>& symbols) {
    // The folder and the built file are removed when this function returns or throws.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) CannotWrite(path, "no temporary folder");
    const QString built = scratch.filePath(QStringLiteral("workbook.xlsx"));
    // encodeName gives the local 8-bit form of the path, which the library's C API opens.
    const lxw_error error = BuildWorkbook(QFile::encodeName(built).toStdString(),
                                          QFile::encodeName(scratch.path()).toStdString(), symbols);
    if (error != LXW_NO_ERROR) CannotWrite(path, lxw_strerror(error));
    QFile file(built);
    if (!file.open(QIODevice::ReadOnly)) CannotWrite(path, file.errorString().toStdString());
    WriteFileWhole(path, file.readAll().toStdString(), What);
}
