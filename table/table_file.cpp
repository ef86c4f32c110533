// A table file by its content, read whole within the limit first; the
// readers' messages get the file's name here.
#include "table_file.h"

#include "file_error.h"
#include "untrusted_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr std::string_view ZipSignature = "PK\x03\x04";
// Compound files: Excel 97-2003 workbooks, and .xlsx files with a password.
constexpr std::string_view CompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::string ReadStandardInput(size_t limit) {
#ifdef _WIN32
    // On Windows, standard input is switched to binary so that line ends reach the CSV reader
    // untranslated.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return ReadUntrustedStream(stdin, limit, "table");
}

TTable ReadBytes(std::string_view bytes, TTextEncoding encoding, const TTableLimits& limits,
                 const TTableHeaderCheck& checkHeader) {
    // The content decides, not the extension. A zip signature means an .xlsx package, a compound
    // file is refused with advice, and anything else is tried as CSV.
    if (bytes.starts_with(ZipSignature)) return ReadXlsx(bytes, limits, checkHeader);
    if (bytes.starts_with(CompoundFileSignature)) {
        throw TFileError("table", "is an Excel 97-2003 workbook (.xls) or a workbook with a "
                                  "password, which cannot be read: save it without a password "
                                  "as an .xlsx workbook or as CSV.");
    }
    return ReadCsv(bytes, encoding, limits, checkHeader);
}

} // namespace

TTable ReadTableFile(const std::filesystem::path& path, TTextEncoding encoding,
                     const TTableLimits& limits, const TTableHeaderCheck& checkHeader) {
    // Standard input is always read as CSV, without the signature checks of ReadBytes.
    const bool standardInput = path == "-";
    try {
        if (standardInput)
            return ReadCsv(ReadStandardInput(limits.MaxFileBytes), encoding, limits, checkHeader);
        return ReadBytes(ReadUntrustedFile(path, limits.MaxFileBytes, "table"), encoding, limits,
                         checkHeader);
    } catch (const TFileError& error) {
        // Readers below raise errors without knowing the source. The name is added here once, for
        // both read paths.
        throw error.Named(standardInput ? "from standard input" : QuotedPath(path));
    }
}
