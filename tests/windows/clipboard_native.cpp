// The symbol the clipboard test puts on the Windows clipboard, made by the
// document core: its bitmap (PBM), metafile and SVG picture written into the
// folder given, and the lines the Windows side must read back
// (clipboard_windows.cpp).
#include "clipboard_lines.h"
#include "emf_picture.h"
#include "export_document.h"
#include "picture_formats.h"
#include "print_lines.h"
#include "symbol_drawing.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    const TSymbolDrawing drawing = DrawSymbol(
        WindowSymbolModules("GB0626-2005^0001^^^^^^^^^^^^^^|"), WindowSymbolLineHeight, 2);
    const TMonoRaster bitmap = RasterizeDrawing(drawing);
    const std::string pbm = EncodePbm(bitmap);
    const std::string emf = EncodeEmf(drawing, WindowModuleMillimetres);
    const std::string svg = EncodeSvg(drawing, 1, WindowModuleMillimetres);
    for (const auto& [name, bytes] : {std::pair{"symbol.pbm", &pbm}, std::pair{"symbol.emf", &emf},
                                      std::pair{"symbol.svg", &svg}}) {
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file << *bytes;
        if (!file.flush()) return 1;
    }
    std::string bits;
    for (int32_t y = 0; y < bitmap.Height; ++y)
        bits.append(reinterpret_cast<const char*>(bitmap.Line(y)), (bitmap.Width + 7) / 8);
    return PrintLines(
        FormatsLine +
        PictureLine("bitmap " + std::to_string(bitmap.Width) + "x" + std::to_string(bitmap.Height),
                    bits) +
        PictureLine("metafile", emf) + PictureLine("svg", svg) + DrawnLine(0));
}
