// OpenDocument files are zip packages too: one given where a Word document
// is expected is named for what it is, so that the clerk knows to save it
// as .docx, instead of being called a package without a main part.
#pragma once

#include "zip_entries.h"

#include <optional>
#include <string>

// "an OpenDocument text (.odt)", "... spreadsheet (.ods)", "... presentation
// (.odp)" or "an OpenDocument file", by the package's mimetype entry or its
// manifest; none for a package that is not one. Never throws.
std::optional<std::string> OpenDocumentKind(const TZipEntries& package);

// What follows "is <kind>" in the error of a reader of Word documents.
inline constexpr char OpenDocumentAdvice[] =
    ", not a Word document: open it in LibreOffice, WPS or Word and save it as a Word "
    "document (.docx) first.";
