// The pages of a TIFF file, one a directory: any photometric interpretation,
// bit depth, compression and layout libtiff decodes.
#pragma once

#include "scan_source.h"

void ReadTiffPages(const TScanSource& source, const TScanPageHandler& onPage);
