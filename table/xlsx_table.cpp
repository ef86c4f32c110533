// The first worksheet of an .xlsx workbook. Every part is unpacked within
// the file limit and parsed by a reader that refuses entity tricks; the
// shared strings are read before the sheet that refers to them.
#include "table_file.h"

#include "shared_strings.h"
#include "table_assembler.h"
#include "file_error.h"
#include "workbook_names.h"
#include "workbook_parts.h"
#include "worksheet_reader.h"
#include "zip_entries.h"

#include <memory>

TTable ReadXlsx(std::string_view bytes, const TTableLimits& limits) {
    if (bytes.size() > limits.MaxFileBytes) {
        throw TFileError("workbook",
                          "is larger than the limit of " + ByteSizeText(limits.MaxFileBytes) + ".");
    }
    const TZipEntries package(bytes, WorkbookKind);
    const TWorkbookParts parts = FindWorkbookParts(package, limits.MaxFileBytes);
    std::unique_ptr<TSharedStrings> strings;
    if (!parts.SharedStrings.empty()) {
        strings = std::make_unique<TSharedStrings>(
            package.Read(parts.SharedStrings, limits.MaxFileBytes), parts.SharedStrings);
    }
    TTableAssembler assembler(limits, "workbook");
    ReadWorksheet(package.Read(parts.Sheet, limits.MaxFileBytes), parts.Sheet, strings.get(),
                  assembler);
    return assembler.Finish("xlsx");
}
