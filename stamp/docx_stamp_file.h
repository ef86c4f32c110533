// The clerk's document stamped from its file, within the limits; every error
// names the file. Nothing is written: the caller puts the result where it goes.
#pragma once

#include "docx_stamp.h"

#include <filesystem>

TStampResult StampDocxFile(const std::filesystem::path& path, const TDocumentPicture& symbol,
                           const TStampPosition& position, const TStampLimits& limits = {});
