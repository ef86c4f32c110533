/*
 * Builds a bottom-up 1-bit DIB from the raster and opens the clipboard, retrying briefly if it is
 * held. It empties the clipboard and puts the DIB, an enhanced metafile made from the EMF bytes,
 * and the SVG text under a registered "image/svg+xml" format. On any failure it empties and closes
 * the clipboard and throws an Exception carrying the Win32 error code.
 */
#include "windows_clipboard.h"

#include "exception.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// The default argument reads GetLastError at the call, so callers must make no other API call in
// between; Put saves the error before freeing for this reason.
[[noreturn]] void ThrowClipboard(const char* what, DWORD error = GetLastError()) {
    throw Exception(std::string("The clipboard cannot take the barcode: ") + what + " (error " +
                    std::to_string(error) + ").");
}

// Movable global memory holding `bytes`, as SetClipboardData takes it.
HGLOBAL GlobalCopy(const void* bytes, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return nullptr;
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// A bottom-up 1-bit DIB, index 0 white and 1 black, as the raster's set bits are.
std::string Dib(const TMonoRaster& bitmap) {
    // DIB rows are padded to 4 bytes: width 21 gives (21 + 31) / 32 * 4 = 4 bytes.
    const size_t stride = (static_cast<size_t>(bitmap.Width) + 31) / 32 * 4;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bitmap.Width;
    // A positive height makes the DIB bottom-up, which is why the loop below writes the raster's
    // last line first.
    header.biHeight = bitmap.Height;
    header.biPlanes = 1;
    header.biBitCount = 1;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(bitmap.Height));
    header.biClrUsed = 2;
    // RGBQUAD is ordered blue, green, red, reserved, so index 0 is white and index 1 is black.
    const RGBQUAD palette[2] = {{0xFF, 0xFF, 0xFF, 0}, {0, 0, 0, 0}};
    std::string dib(reinterpret_cast<const char*>(&header), sizeof header);
    dib.append(reinterpret_cast<const char*>(palette), sizeof palette);
    const size_t rowBytes = (static_cast<size_t>(bitmap.Width) + 7) / 8;
    for (int32_t y = bitmap.Height; y-- > 0;) {
        std::string row(stride, '\0');
        // Only ceil(width / 8) bytes come from the raster; the rest of the stride stays zero.
        std::memcpy(row.data(), bitmap.Line(y), rowBytes);
        dib += row;
    }
    return dib;
}

// Puts one format on the open clipboard, which then owns the handle; a
// handle it refuses is freed here.
void Put(UINT format, HANDLE handle, void (*release)(HANDLE), const char* what) {
    if (!handle) ThrowClipboard(what);
    // On success the clipboard owns the handle; on failure the error is read before the handle is
    // freed.
    if (!SetClipboardData(format, handle)) {
        const DWORD error = GetLastError();
        release(handle);
        ThrowClipboard(what, error);
    }
}

void ReleaseGlobal(HANDLE handle) {
    GlobalFree(handle);
}

void ReleaseMetafile(HANDLE handle) {
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(handle));
}

} // namespace

void PutOnWindowsClipboard(const TMonoRaster& bitmap, std::string_view emf, std::string_view svg) {
    const std::string dib = Dib(bitmap);
    const UINT svgFormat = RegisterClipboardFormatW(L"image/svg+xml");
    if (!svgFormat) ThrowClipboard("no SVG format");
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    // Up to 10 tries, 20 ms apart, wait about 200 ms in all.
    for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
        opened = OpenClipboard(nullptr) != 0;
        if (!opened) Sleep(20);
    }
    if (!opened) ThrowClipboard("another program holds it");
    try {
        if (!EmptyClipboard()) ThrowClipboard("it cannot be emptied");
        Put(CF_DIB, GlobalCopy(dib.data(), dib.size()), ReleaseGlobal, "the bitmap");
        // SetEnhMetaFileBits returns null for bytes it cannot read, which Put reports as a failure
        // of the metafile.
        Put(CF_ENHMETAFILE,
            SetEnhMetaFileBits(static_cast<UINT>(emf.size()),
                               reinterpret_cast<const BYTE*>(emf.data())),
            ReleaseMetafile, "the metafile");
        Put(svgFormat, GlobalCopy(svg.data(), svg.size()), ReleaseGlobal, "the SVG picture");
    } catch (...) {
        // Emptying here leaves no partial set of formats behind before the exception is rethrown.
        EmptyClipboard();
        CloseClipboard();
        throw;
    }
    CloseClipboard();
}
