/*
 * Writes the ledger as an .xlsx workbook with libxlsxwriter: one sheet with a bold header row from
 * LedgerColumns and one row of LedgerCells per entry. The workbook is built in a private temporary
 * folder, read back whole, and only then handed to WriteFileWhole for the destination. The folder
 * is removed when WriteLedgerWorkbook returns or throws.
 */
#include "ledger_workbook.h"

#include "exception.h"
#include "file_output.h"
#include "ledger_report.h"

#include <xlsxwriter.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Names the output in error messages and in the call to WriteFileWhole.
constexpr char What[] = "the workbook";

[[noreturn]] void CannotWrite(const std::filesystem::path& path, const std::string& reason) {
    throw Exception("Cannot write " + std::string(What) + " \"" + path.string() + "\": " + reason + ".");
}

// A private folder removed with everything in it.
struct TScratch {
    std::filesystem::path Path;
    TScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelvanic-ledger-XXXXXX").string();
        // mkdtemp replaces XXXXXX with a unique name and creates the folder. On failure Path stays
        // empty, which WriteLedgerWorkbook checks.
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~TScratch() {
        // Removal errors go into error and are ignored rather than thrown from the destructor.
        std::error_code error;
        if (!Path.empty()) std::filesystem::remove_all(Path, error);
    }
};

// scratch is taken by value because the options need a writable char pointer.
lxw_error BuildWorkbook(const std::string& built, std::string scratch,
                        const std::vector<TRegisterEntry>& entries) {
    lxw_workbook_options options{};
    options.tmpdir = scratch.data();
    // Rows written as they come, not held: a year's ledger is large.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(built.c_str(), &options);
    if (workbook == nullptr) return LXW_ERROR_CREATING_XLSX_FILE;
    lxw_error first = LXW_NO_ERROR;
    // Only the first error is kept and writing carries on, so workbook_close still runs.
    const auto keep = [&first](lxw_error error) {
        if (first == LXW_NO_ERROR) first = error;
    };
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "收发文登记簿");
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* cell = workbook_add_format(workbook);
    format_set_align(cell, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* lines = workbook_add_format(workbook);
    format_set_align(lines, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(lines);

    const std::vector<std::string> columns = LedgerColumns();
    for (lxw_col_t column = 0; column < columns.size(); ++column) {
        const std::string& title = columns[column];
        // The width is chosen by the column's title, so a label spelled differently falls back to
        // 14.
        const double width = title == "文件标题" || title == "自定义字段" || title == "问题" ? 36
                             : title == "序号" || title == "收发"                       ? 6
                                                                                        : 14;
        keep(worksheet_set_column(sheet, column, column, width, nullptr));
        keep(worksheet_write_string(sheet, 0, column, title.c_str(), header));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = 1;
    for (const TRegisterEntry& entry : entries) {
        const std::vector<std::string> cells = LedgerCells(entry);
        // Column 0 is written as a number from the Id, so the loop starts at 1. Empty cells are
        // left blank.
        keep(worksheet_write_number(sheet, row, 0, static_cast<double>(entry.Id), cell));
        for (lxw_col_t column = 1; column < cells.size(); ++column) {
            // Strings stay strings: a value read from paper never becomes a formula.
            if (cells[column].empty()) continue;
            // Only cells holding a line break get the wrapping format.
            keep(worksheet_write_string(sheet, row, column, cells[column].c_str(),
                                        cells[column].find('\n') != std::string::npos ? lines : cell));
        }
        ++row;
    }
    keep(workbook_close(workbook));
    return first;
}

} // namespace

void WriteLedgerWorkbook(const std::filesystem::path& path, const std::vector<TRegisterEntry>& entries) {
    const TScratch scratch;
    if (scratch.Path.empty()) CannotWrite(path, "no temporary folder");
    const std::filesystem::path built = scratch.Path / "ledger.xlsx";
    const lxw_error error = BuildWorkbook(built.string(), scratch.Path.string(), entries);
    // A failed build throws here, before path is written.
    if (error != LXW_NO_ERROR) CannotWrite(path, lxw_strerror(error));
    std::ifstream file(built, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Throws when the built file could not be opened, instead of writing empty bytes to path.
    if (!file) CannotWrite(path, "the built workbook cannot be read back");
    WriteFileWhole(path, bytes.str(), What);
}
