// Under Wine: the symbol made on the Linux side (clipboard_native.cpp, files
// in the folder given) put on the Windows clipboard as the window puts it,
// then read back format by format as a word processor would, the metafile
// drawn by the system's own GDI. Prints what clipboard_native.cpp prints
// when all came back as it went.
#include "clipboard_lines.h"
#include "print_lines.h"
#include "windows_clipboard.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A P4 PBM as a raster: "P4\nW H\n" then rows of whole bytes.
TMonoRaster ReadPbm(const std::string& pbm) {
    std::istringstream in(pbm);
    std::string magic;
    TMonoRaster raster;
    in >> magic >> raster.Width >> raster.Height;
    in.get();
    raster.BytesPerLine = (raster.Width + 7) / 8;
    raster.Bits.resize(static_cast<size_t>(raster.BytesPerLine) * raster.Height);
    in.read(reinterpret_cast<char*>(raster.Bits.data()),
            static_cast<std::streamsize>(raster.Bits.size()));
    return raster;
}

// The CF_DIB as top-down rows of whole bytes, a set bit black; "" when it is
// no 1-bit bitmap with a white and a black colour.
std::string DibRows(HANDLE handle, int32_t& width, int32_t& height) {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
    std::string rows;
    if (header && header->biBitCount == 1 && header->biCompression == BI_RGB) {
        const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
        const bool blackIsOne = palette[1].rgbRed == 0 && palette[0].rgbRed == 0xFF;
        width = header->biWidth;
        height = header->biHeight;
        const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
        const auto* bits = reinterpret_cast<const uint8_t*>(palette + 2);
        for (int32_t y = height; y-- > 0;)
            for (size_t x = 0; x < (static_cast<size_t>(width) + 7) / 8; ++x) {
                const uint8_t byte = bits[static_cast<size_t>(y) * stride + x];
                rows += static_cast<char>(blackIsOne ? byte : static_cast<uint8_t>(~byte));
            }
    }
    GlobalUnlock(handle);
    return rows;
}

// The metafile drawn into a white bitmap of `PixelsPerModule` pixels a
// module; the modules whose centre is not the bitmap's colour.
int DrawnModulesDiffering(HENHMETAFILE metafile, const TMonoRaster& bitmap) {
    const int width = bitmap.Width * PixelsPerModule;
    const int height = bitmap.Height * PixelsPerModule;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, metafile, &all);
    GdiFlush();
    int differing = 0;
    const auto* argb = static_cast<const uint32_t*>(pixels);
    for (int32_t y = 0; y < bitmap.Height; ++y)
        for (int32_t x = 0; x < bitmap.Width; ++x) {
            const uint32_t pixel =
                argb[static_cast<size_t>(y * PixelsPerModule + PixelsPerModule / 2) * width +
                     x * PixelsPerModule + PixelsPerModule / 2];
            const bool dark = (pixel & 0xFF) < 0x80;
            if (dark != bitmap.IsBlack(x, y)) ++differing;
        }
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    return differing;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // Wine shows the Linux file system as drive Z:.
    const std::string folder = argv[1][0] == '/' ? std::string("Z:") + argv[1] : argv[1];
    const TMonoRaster bitmap = ReadPbm(FileBytes(folder + "/symbol.pbm"));
    const std::string emf = FileBytes(folder + "/symbol.emf");
    const std::string svg = FileBytes(folder + "/symbol.svg");
    try {
        PutOnWindowsClipboard(bitmap, emf, svg);
    } catch (const std::exception& error) {
        return PrintLines(std::string(error.what()) + "\n");
    }

    const UINT svgFormat = RegisterClipboardFormatW(L"image/svg+xml");
    if (!OpenClipboard(nullptr)) return PrintLines("the clipboard cannot be opened\n");
    std::string lines;
    lines += IsClipboardFormatAvailable(CF_DIB) && IsClipboardFormatAvailable(CF_ENHMETAFILE) &&
                     IsClipboardFormatAvailable(svgFormat)
                 ? FormatsLine
                 : "formats missing\n";
    int32_t width = 0, height = 0;
    const std::string rows = DibRows(GetClipboardData(CF_DIB), width, height);
    lines += PictureLine("bitmap " + std::to_string(width) + "x" + std::to_string(height), rows);

    const auto metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    std::string metafileBytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile, static_cast<UINT>(metafileBytes.size()),
                       reinterpret_cast<BYTE*>(metafileBytes.data()));
    lines += PictureLine("metafile", metafileBytes);

    // Global memory may be rounded up: the picture is its first bytes.
    std::string svgBytes;
    if (const HANDLE svgHandle = GetClipboardData(svgFormat)) {
        if (const auto* held = static_cast<const char*>(GlobalLock(svgHandle)))
            svgBytes.assign(held, std::min(GlobalSize(svgHandle), svg.size()));
        GlobalUnlock(svgHandle);
    }
    lines += PictureLine("svg", svgBytes);
    lines += DrawnLine(DrawnModulesDiffering(metafile, bitmap));
    CloseClipboard();
    return PrintLines(lines);
}
