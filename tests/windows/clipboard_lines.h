// What both sides of the clipboard test print: the bitmap, the metafile and
// the SVG picture by their sizes and a hash of their bytes, and how far the
// metafile, drawn, strays from the bitmap. The Linux side prints what it put
// in the files; the Windows side what it read back from the clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 64-bit FNV-1a: equal bytes, equal lines.
inline std::string Fingerprint(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    char text[17];
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[i] = "0123456789abcdef"[hash & 15];
    text[16] = '\0';
    return text;
}

inline std::string PictureLine(std::string_view name, std::string_view bytes) {
    return std::string(name) + ": " + std::to_string(bytes.size()) + " bytes, " +
           Fingerprint(bytes) + "\n";
}

// The metafile is drawn at this many pixels a module and each module's
// centre compared with the bitmap.
inline constexpr int PixelsPerModule = 4;

inline std::string DrawnLine(int differing) {
    return "metafile drawn at " + std::to_string(PixelsPerModule) +
           " px a module: " + std::to_string(differing) + " modules differ from the bitmap\n";
}

inline const char* const FormatsLine = "formats: bitmap, enhanced metafile, image/svg+xml\n";
