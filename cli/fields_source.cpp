// --fields-from in trelvanic-cli-fields: the official document's layout read.
#include "docx_file.h"
#include "field_options.h"
#include "layout_reader.h"

TDocumentFields WithFieldsStatedBy(const std::string& path, TDocumentFields fields) {
    return WithProposals(std::move(fields), ReadOfficialLayout(ReadDocxFile(path)));
}
