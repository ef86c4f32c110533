// The page of a JPEG file: gray, colour or CMYK, baseline or progressive.
#pragma once

#include "scan_source.h"

void ReadJpegPage(const TScanSource& source, const TScanPageHandler& onPage);
