// The pages of a PDF file, each rendered to gray by poppler.
#pragma once

#include "scan_source.h"

void ReadPdfPages(const TScanSource& source, const TScanPageHandler& onPage);
