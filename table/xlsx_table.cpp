// The first worksheet of an .xlsx workbook. Every part is unpacked within
// the file limit and parsed by a reader that refuses entity tricks; the
// shared strings and the styles are read before the sheet that refers to
// them.
#include "table_file.h"

#include "cell_styles.h"
#include "shared_strings.h"
#include "table_assembler.h"
#include "file_error.h"
#include "workbook_names.h"
#include "workbook_parts.h"
#include "worksheet_reader.h"
#include "zip_entries.h"

#include <memory>

TTable ReadXlsx(std::string_view bytes, const TTableLimits& limits,
                const TTableHeaderCheck& checkHeader) {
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
    const TCellStyles styles =
        parts.Styles.empty()
            ? TCellStyles()
            : TCellStyles(package.Read(parts.Styles, limits.MaxFileBytes), parts.Styles);
    TTableAssembler assembler(limits, "workbook", checkHeader);
    ReadWorksheet(package.Read(parts.Sheet, limits.MaxFileBytes), parts.Sheet,
                  {strings.get(), &styles, parts.Date1904}, assembler);
    return assembler.Finish("xlsx");
}
