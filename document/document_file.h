// Where a finished document goes: a new file named from the barcode number
// and the time, or a file the caller names.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

// The file name part taken from a barcode number (UTF-8): characters that no
// file system accepts, or that would leave the folder, become "_", and so
// does each invalid UTF-8 sequence.
std::string DocumentFileStem(std::string_view barcodeNumber);

// Writes a new .docx in the folder named "<stem>_yyyyMMdd-HHmmss" (local
// time), never replacing an existing file. Returns the path. Throws Exception.
std::filesystem::path SaveNewDocument(std::string_view content, const std::filesystem::path& folder,
                                      std::string_view barcodeNumber, std::time_t time);

// Writes or atomically replaces the file at path. Throws Exception.
void SaveDocumentAs(std::string_view content, const std::filesystem::path& path);
