// The page of a PNG file, any colour type and depth.
#pragma once

#include "scan_source.h"

void ReadPngPage(const TScanSource& source, const TScanPageHandler& onPage);
