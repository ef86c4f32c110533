// The fields an official document states by the national layout (GB/T 9704),
// read from its paragraphs: the masthead and the signature before the date
// (issuing unit), the document number, the secrecy mark and period, the
// urgency, the title and its genre word (document type), the main recipient
// line, the date of the document and the release note. A document that
// follows no layout gives what can be read and says why the rest could not.
#pragma once

#include "docx_paragraphs.h"
#include "layout_reading.h"

#include <vector>

// Never throws for what a document holds: a value that code page 936 cannot
// represent is a field not read.
TLayoutReading ReadOfficialLayout(const std::vector<TDocxParagraph>& paragraphs);
