#include "emf_picture.h"

#include "exception.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Record types and stock objects of the metafile format.
constexpr uint32_t EmrHeader = 1;
constexpr uint32_t EmrPolyPolygon = 8;
constexpr uint32_t EmrPolyPolygon16 = 91;
constexpr uint32_t EmrEof = 14;
constexpr uint32_t EmrSelectObject = 37;
constexpr uint32_t WhiteBrush = 0x80000000;
constexpr uint32_t BlackBrush = 0x80000004;
constexpr uint32_t NullPen = 0x80000008;
constexpr uint32_t EmfSignature = 0x464D4520; // " EMF"
// The header with both of its extensions: no pixel format, the size in micrometres.
constexpr uint32_t HeaderSize = 108;

// A reference device of A4 at a hundredth of a millimetre a pixel: what
// matters is only the ratio, which makes a device unit 0.01 mm.
constexpr int32_t DeviceMillimetresX = 210;
constexpr int32_t DeviceMillimetresY = 297;

class TEmfBytes {
public:
    void U32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            Bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void I16(int32_t value) { U16(static_cast<uint16_t>(value)); }
    void U16(uint16_t value) {
        Bytes += static_cast<char>(value & 0xFF);
        Bytes += static_cast<char>(value >> 8);
    }
    void Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        I32(left);
        I32(top);
        I32(right);
        I32(bottom);
    }
    // Starts a record and counts it.
    void Record(uint32_t type, uint32_t size) {
        U32(type);
        U32(size);
        ++Records;
    }
    void Patch(size_t at, uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            Bytes[at++] = static_cast<char>((value >> shift) & 0xFF);
    }
    std::string Bytes;
    uint32_t Records = 0;
};

struct TDeviceRect {
    int32_t Left, Top, Right, Bottom; // right and bottom exclusive
};

// Writes the rectangles as one filled poly-polygon of four corners each, in
// 16-bit points when they fit (up to 327 mm): half the bytes to store and
// to compress.
void PolyPolygon(TEmfBytes& out, const std::vector<TDeviceRect>& rects) {
    if (rects.empty()) return;
    TDeviceRect bounds = rects.front();
    for (const TDeviceRect& r : rects) {
        bounds.Left = std::min(bounds.Left, r.Left);
        bounds.Top = std::min(bounds.Top, r.Top);
        bounds.Right = std::max(bounds.Right, r.Right);
        bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
    }
    const bool narrow = bounds.Left >= 0 && bounds.Top >= 0 &&
                        bounds.Right <= std::numeric_limits<int16_t>::max() &&
                        bounds.Bottom <= std::numeric_limits<int16_t>::max();
    const auto count = static_cast<uint32_t>(rects.size());
    const uint32_t pointBytes = narrow ? 4 : 8;
    out.Record(narrow ? EmrPolyPolygon16 : EmrPolyPolygon,
               8 + 16 + 8 + count * 4 + count * 4 * pointBytes);
    out.Rect(bounds.Left, bounds.Top, bounds.Right - 1, bounds.Bottom - 1);
    out.U32(count);
    out.U32(count * 4);
    for (uint32_t i = 0; i < count; ++i)
        out.U32(4);
    const auto point = [&out, narrow](int32_t x, int32_t y) {
        if (narrow) {
            out.I16(x);
            out.I16(y);
        } else {
            out.I32(x);
            out.I32(y);
        }
    };
    for (const TDeviceRect& r : rects) {
        point(r.Left, r.Top);
        point(r.Right, r.Top);
        point(r.Right, r.Bottom);
        point(r.Left, r.Bottom);
    }
}

void SelectObject(TEmfBytes& out, uint32_t object) {
    out.Record(EmrSelectObject, 12);
    out.U32(object);
}

} // namespace

std::string EncodeEmf(const TSymbolDrawing& drawing, double moduleMillimetres) {
    if (!(moduleMillimetres > 0) || !std::isfinite(moduleMillimetres))
        throw Exception("The module width must be a positive number of millimetres");
    if (drawing.Width == 0 || drawing.Height == 0)
        throw Exception("An empty picture cannot be written as EMF");
    const double unitsPerModule = moduleMillimetres * EmfUnitsPerMillimetre;
    // Every edge rounded on its own, so that the error never adds up along a row.
    const auto device = [unitsPerModule](int64_t modules) {
        return std::llround(static_cast<double>(modules) * unitsPerModule);
    };
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    if (device(drawing.Width) > limit || device(drawing.Height) > limit ||
        drawing.Ink.size() > (limit - 40) / 36)
        throw Exception("The picture of the symbol is too big for a metafile");
    const auto width = static_cast<int32_t>(device(drawing.Width));
    const auto height = static_cast<int32_t>(device(drawing.Height));
    if (width == 0 || height == 0)
        throw Exception("The module width is too small for a metafile");

    std::vector<TDeviceRect> ink;
    ink.reserve(drawing.Ink.size());
    for (const TModuleRect& r : drawing.Ink)
        ink.push_back({static_cast<int32_t>(device(r.X)), static_cast<int32_t>(device(r.Y)),
                       static_cast<int32_t>(device(int64_t{r.X} + r.Width)),
                       static_cast<int32_t>(device(int64_t{r.Y} + r.Height))});

    TEmfBytes out;
    out.Bytes.reserve(HeaderSize + 200 + ink.size() * 36);
    out.Record(EmrHeader, HeaderSize);
    out.Rect(0, 0, width - 1, height - 1); // bounds, device units, inclusive
    out.Rect(0, 0, width - 1, height - 1); // frame, 0.01 mm, inclusive
    out.U32(EmfSignature);
    out.U32(0x10000); // version
    const size_t totalBytesAt = out.Bytes.size();
    out.U32(0);        // file size, patched below
    const size_t recordsAt = out.Bytes.size();
    out.U32(0);        // records, patched below
    out.U16(1);        // handles: only the reserved one, the objects are stock
    out.U16(0);
    out.U32(0);        // no description
    out.U32(0);
    out.U32(0);        // no palette
    out.I32(DeviceMillimetresX * static_cast<int32_t>(EmfUnitsPerMillimetre));
    out.I32(DeviceMillimetresY * static_cast<int32_t>(EmfUnitsPerMillimetre));
    out.I32(DeviceMillimetresX);
    out.I32(DeviceMillimetresY);
    out.U32(0);        // no pixel format
    out.U32(0);
    out.U32(0);        // not OpenGL
    out.U32(DeviceMillimetresX * 1000);
    out.U32(DeviceMillimetresY * 1000);

    // The ground first, quiet zone included, then the ink over it, unoutlined.
    SelectObject(out, NullPen);
    SelectObject(out, drawing.DarkGround ? BlackBrush : WhiteBrush);
    PolyPolygon(out, {{0, 0, width, height}});
    SelectObject(out, drawing.DarkGround ? WhiteBrush : BlackBrush);
    PolyPolygon(out, ink);

    out.Record(EmrEof, 20);
    out.U32(0);  // no palette entries
    out.U32(16); // their offset
    out.U32(20); // this record's size again
    out.Patch(totalBytesAt, static_cast<uint32_t>(out.Bytes.size()));
    out.Patch(recordsAt, out.Records);
    return std::move(out.Bytes);
}

std::optional<TEmfFrame> EmfFrameOf(std::string_view emf) {
    if (emf.size() < 88) return std::nullopt;
    const auto u32 = [emf](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(emf[at + static_cast<size_t>(i)]);
        return value;
    };
    const auto i32 = [&u32](size_t at) { return static_cast<int32_t>(u32(at)); };
    if (u32(0) != EmrHeader || u32(40) != EmfSignature) return std::nullopt;
    const int64_t width = int64_t{i32(32)} - i32(24) + 1;
    const int64_t height = int64_t{i32(36)} - i32(28) + 1;
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
        height > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return TEmfFrame{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}
