// A .docx file read from the disk within the limits, its paragraphs in
// reading order; every error names the file.
#pragma once

#include "docx_paragraphs.h"

#include <filesystem>
#include <vector>

// Throws TFileError: "The document "PATH" cannot be opened: ...", "... is
// damaged: ...", "... is larger than the limit of 64 MiB ...".
std::vector<TDocxParagraph> ReadDocxFile(const std::filesystem::path& path,
                                         const TDocxLimits& limits = {});
