// Scan files made from our own symbols and pictures the way scanners and PDF
// producers make them: our PNG writer and Qt's, libjpeg and libtiff called
// directly, Qt's PDF writer, and small hand-written files for what no
// producer writes (a damaged or locked PDF, a page too large to hold).
#pragma once

#include "document_record.h"
#include "export_document.h"
#include "gbk_codec.h"
#include "gray_page.h"
#include "symbol_modules.h"
#include "symbol_raster.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

// jpeglib.h uses FILE without including its header.
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trelvanic::test {

// A filled record in GBK; the barcode number tells records apart.
inline std::string GbkRecord(std::string_view barcodeNumber) {
    TDocumentFields fields;
    fields.BarcodeNumber = barcodeNumber;
    fields.IssuingUnit = Utf8ToGbk("国务院办公厅", "");
    fields.DocumentType = Utf8ToGbk("通知", "");
    fields.DocumentNumber = Utf8ToGbk("国办发〔2026〕12号", "");
    fields.MainRecipient = Utf8ToGbk("各省、自治区、直辖市人民政府", "");
    fields.DocumentTitle = Utf8ToGbk("关于公文条码的通知", "");
    fields.SecrecyLevel = Utf8ToGbk("秘密", "");
    fields.Urgency = Utf8ToGbk("特急", "");
    fields.DocumentDate = "20260112";
    return BuildDocumentRecord(fields);
}

inline TGrayPage WhitePage(int32_t width, int32_t height) {
    return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 255)};
}

inline uint8_t& At(TGrayPage& page, int32_t x, int32_t y) {
    return page.Pixels[static_cast<size_t>(y) * page.Width + x];
}

// The symbol of the bytes as the window draws it, printed at `dot` pixels a
// module with two modules of quiet zone.
inline TMonoRaster SymbolRaster(std::string_view bytes, int32_t dot = 3) {
    return RasterizeSymbol(*EncodeSymbol(bytes, WindowSymbolRequest()), {dot, 3, 2});
}

inline TGrayPage GrayOfRaster(const TMonoRaster& raster) {
    TGrayPage page = WhitePage(raster.Width, raster.Height);
    for (int32_t y = 0; y < raster.Height; ++y)
        for (int32_t x = 0; x < raster.Width; ++x)
            if (raster.IsBlack(x, y)) At(page, x, y) = 0;
    return page;
}

inline TGrayPage SymbolPage(std::string_view bytes, int32_t dot = 3) {
    return GrayOfRaster(SymbolRaster(bytes, dot));
}

// A black-and-white page as 1-bit pixels.
inline TMonoRaster RasterOf(const TGrayPage& page) {
    TMonoRaster raster{page.Width, page.Height, (page.Width + 7) / 8, {}};
    raster.Bits.assign(static_cast<size_t>(raster.BytesPerLine) * page.Height, 0);
    for (int32_t y = 0; y < page.Height; ++y)
        for (int32_t x = 0; x < page.Width; ++x)
            if (page.Pixels[static_cast<size_t>(y) * page.Width + x] < 128)
                raster.Bits[static_cast<size_t>(y) * raster.BytesPerLine + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    return raster;
}

inline void Place(TGrayPage& page, const TGrayPage& picture, int32_t left, int32_t top) {
    for (int32_t y = 0; y < picture.Height; ++y)
        std::copy_n(picture.Pixels.begin() + static_cast<ptrdiff_t>(y) * picture.Width,
                    picture.Width,
                    page.Pixels.begin() + static_cast<ptrdiff_t>(top + y) * page.Width + left);
}

// Turned a quarter clockwise.
inline TGrayPage Turned(const TGrayPage& page) {
    TGrayPage turned = WhitePage(page.Height, page.Width);
    for (int32_t y = 0; y < page.Height; ++y)
        for (int32_t x = 0; x < page.Width; ++x)
            At(turned, page.Height - 1 - y, x) =
                page.Pixels[static_cast<size_t>(y) * page.Width + x];
    return turned;
}

// A gray ramp, darkest at the top left, that rises across and further down,
// so that a page read flipped, turned or with its bands out of place does
// not match; smooth, so that JPEG keeps it closely.
inline TGrayPage Ramp(int32_t width, int32_t height) {
    TGrayPage page = WhitePage(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            At(page, x, y) = static_cast<uint8_t>(std::min(255, x + y * 2 / 5));
    return page;
}

inline TGrayPage Bilevel(TGrayPage page) {
    for (uint8_t& pixel : page.Pixels)
        pixel = pixel < 128 ? 0 : 255;
    return page;
}

inline QImage ImageOf(const TGrayPage& page) {
    QImage image(page.Width, page.Height, QImage::Format_Grayscale8);
    for (int32_t y = 0; y < page.Height; ++y)
        std::copy_n(page.Pixels.begin() + static_cast<ptrdiff_t>(y) * page.Width, page.Width,
                    image.scanLine(y));
    return image;
}

inline std::string Saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) throw std::runtime_error("Qt cannot write the fixture");
    return bytes.toStdString();
}

// PNG by Qt: 8-bit or 16-bit gray, or black on transparent (a pixel's
// darkness as its opacity) with 8 or 16 bits a sample or in a palette.
enum class EPngLayout {
    Gray8,
    Gray16,
    BlackOnTransparent,
    BlackOnTransparent16,
    BlackOnTransparentPalette
};

inline std::string PngOf(const TGrayPage& page, EPngLayout layout) {
    QImage image = ImageOf(page);
    if (layout == EPngLayout::Gray16) image.convertTo(QImage::Format_Grayscale16);
    if (layout != EPngLayout::Gray8 && layout != EPngLayout::Gray16) {
        QImage transparent(page.Width, page.Height, QImage::Format_ARGB32);
        for (int32_t y = 0; y < page.Height; ++y)
            for (int32_t x = 0; x < page.Width; ++x)
                transparent.setPixel(x, y, qRgba(0, 0, 0, 255 - qGray(image.pixel(x, y))));
        image = transparent;
    }
    if (layout == EPngLayout::BlackOnTransparent16) image.convertTo(QImage::Format_RGBA64);
    if (layout == EPngLayout::BlackOnTransparentPalette) image.convertTo(QImage::Format_Indexed8);
    return Saved(image, "PNG");
}

enum class EJpegLayout { GrayBaseline, ColourProgressive, AdobeCmyk };

// JPEG by libjpeg, quality 95.
inline std::string JpegOf(const TGrayPage& page, EJpegLayout layout) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(page.Width);
    info.image_height = static_cast<JDIMENSION>(page.Height);
    const int components = layout == EJpegLayout::GrayBaseline ? 1
                           : layout == EJpegLayout::AdobeCmyk  ? 4
                                                               : 3;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (layout == EJpegLayout::ColourProgressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> line(static_cast<size_t>(page.Width) * components);
    while (info.next_scanline < info.image_height) {
        const uint8_t* gray =
            page.Pixels.data() + static_cast<size_t>(info.next_scanline) * page.Width;
        for (int32_t x = 0; x < page.Width; ++x)
            for (int c = 0; c < components; ++c)
                // Adobe's CMYK is stored inverted: 255 no ink, so black is K 0.
                line[static_cast<size_t>(x) * components + c] =
                    components == 4 && c < 3 ? 255 : gray[x];
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// TIFF pages by libtiff in the layouts scanners write.
enum class ETiffLayout {
    Gray8Lzw,        // strips of 16 rows
    BilevelG4,       // 1 bit, 1 black, fax compression, one strip
    Gray8FromBottom, // the last row stored first, strips of 16 rows
    RgbTiles,        // 16 x 16 tiles, deflate
    GrayAlpha,       // black with the darkness as unassociated alpha
    Palette8,        // index 255 - gray into a 16-bit colour map
    Gray16,
    Float32, // samples libtiff cannot turn into colours
};

struct TTiffPage {
    TGrayPage Picture;
    ETiffLayout Layout = ETiffLayout::Gray8Lzw;
};

inline void WriteTiffPage(TIFF* tiff, const TTiffPage& page) {
    const TGrayPage& picture = page.Picture;
    const auto width = static_cast<uint32_t>(picture.Width);
    const auto height = static_cast<uint32_t>(picture.Height);
    const auto gray = [&](uint32_t x, uint32_t y) { return picture.Pixels[size_t{y} * width + x]; };
    const uint16_t bits = page.Layout == ETiffLayout::BilevelG4 ? 1
                          : page.Layout == ETiffLayout::Gray16  ? 16
                          : page.Layout == ETiffLayout::Float32 ? 32
                                                                : 8;
    const uint16_t samples = page.Layout == ETiffLayout::RgbTiles    ? 3
                             : page.Layout == ETiffLayout::GrayAlpha ? 2
                                                                     : 1;
    // The sample layout first: the colour map's length follows from it.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16u);
    switch (page.Layout) {
    case ETiffLayout::Gray8Lzw:
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        break;
    case ETiffLayout::BilevelG4:
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        break;
    case ETiffLayout::Gray8FromBottom:
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
        break;
    case ETiffLayout::RgbTiles:
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16u);
        break;
    case ETiffLayout::GrayAlpha: {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        break;
    }
    case ETiffLayout::Palette8: {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        std::vector<uint16_t> map(256);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = static_cast<uint16_t>(65535 - i * 257);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        break;
    }
    case ETiffLayout::Gray16:
        break;
    case ETiffLayout::Float32:
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        break;
    }

    // Each pixel's samples, bits packed from the most significant.
    const auto sampleBytes = [&](uint32_t x, uint32_t y, std::vector<uint8_t>& out, size_t at) {
        const uint8_t g = gray(x, y);
        switch (page.Layout) {
        case ETiffLayout::BilevelG4:
            if (g < 128) out[at / 8] = static_cast<uint8_t>(out[at / 8] | (0x80 >> (at % 8)));
            break;
        case ETiffLayout::RgbTiles:
            out[at] = out[at + 1] = out[at + 2] = g;
            break;
        case ETiffLayout::GrayAlpha:
            out[at] = 0;
            out[at + 1] = static_cast<uint8_t>(255 - g);
            break;
        case ETiffLayout::Palette8:
            out[at] = static_cast<uint8_t>(255 - g);
            break;
        case ETiffLayout::Gray16:
            out[at] = out[at + 1] = g;
            break; // g * 257 either way round
        case ETiffLayout::Float32: {
            const float value = g / 255.0f;
            std::memcpy(&out[at], &value, sizeof value);
            break;
        }
        default:
            out[at] = g;
        }
    };
    const size_t pixelUnits =
        bits == 1 ? 1 : size_t{samples} * bits / 8; // bits when bilevel, else bytes
    if (page.Layout == ETiffLayout::RgbTiles) {
        std::vector<uint8_t> tile(16 * 16 * pixelUnits);
        for (uint32_t top = 0; top < height; top += 16)
            for (uint32_t left = 0; left < width; left += 16) {
                std::fill(tile.begin(), tile.end(), uint8_t{255});
                for (uint32_t y = top; y < std::min(height, top + 16); ++y)
                    for (uint32_t x = left; x < std::min(width, left + 16); ++x)
                        sampleBytes(x, y, tile, ((y - top) * 16 + (x - left)) * pixelUnits);
                TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
            }
    } else {
        std::vector<uint8_t> line(bits == 1 ? (width + 7) / 8 : width * pixelUnits);
        for (uint32_t row = 0; row < height; ++row) {
            const uint32_t y = page.Layout == ETiffLayout::Gray8FromBottom ? height - 1 - row : row;
            std::fill(line.begin(), line.end(), uint8_t{0});
            for (uint32_t x = 0; x < width; ++x)
                sampleBytes(x, y, line, x * pixelUnits);
            TIFFWriteScanline(tiff, line.data(), row, 0);
        }
    }
    TIFFWriteDirectory(tiff);
}

inline std::string TiffOf(const std::vector<TTiffPage>& pages) {
    QTemporaryFile file;
    if (!file.open()) throw std::runtime_error("no temporary file for the fixture");
    const std::string path = file.fileName().toStdString();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    for (const TTiffPage& page : pages)
        WriteTiffPage(tiff, page);
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PDF by Qt: an A4 page a picture, each drawn at `dot` points of 1/300
// inch a pixel from (left, top) in the same units.
struct TPdfPicture {
    TGrayPage Picture;
    int32_t Left = 150;
    int32_t Top = 150;
    int32_t Dot = 2;
};

inline std::string PdfOf(const std::vector<TPdfPicture>& pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) writer.newPage();
            const TPdfPicture& page = pages[i];
            painter.drawImage(QRect(page.Left, page.Top, page.Picture.Width * page.Dot,
                                    page.Picture.Height * page.Dot),
                              ImageOf(page.Picture));
        }
    }
    return bytes.toStdString();
}

// A PDF written by hand: the objects in order (numbered from 1, catalog
// first) and what the trailer adds.
inline std::string HandWrittenPdf(const std::vector<std::string>& objects,
                                  std::string_view trailer = {}) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
           std::string(trailer) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// One page that poppler renders for minutes though the file is small: near
// the pixel limit at 300 dpi (9584 x 12084), filled whole, smoothed, again
// and again.
inline std::string SlowToRenderPdf(int fills = 400) {
    std::string content;
    for (int i = 0; i < fills; ++i)
        content += (i % 2 ? "0.3 g " : "0.7 g ") + std::string("0 0 2300 2900 re f\n");
    return HandWrittenPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2300 2900] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"});
}

// A page a picture, each pixel a point, 36 points from the page's edges; with
// a text line in a font the file does not hold, as a scan's recognised text
// is, for which poppler asks the system's fonts.
inline std::string ImagePdf(const std::vector<TGrayPage>& pictures, bool withText = false) {
    const size_t fontObject = 3 + 3 * pictures.size();
    std::string kids;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    for (size_t i = 0; i < pictures.size(); ++i) {
        const TGrayPage& picture = pictures[i];
        const std::string page = std::to_string(3 + 3 * i), content = std::to_string(4 + 3 * i),
                          image = std::to_string(5 + 3 * i);
        const std::string width = std::to_string(picture.Width),
                          height = std::to_string(picture.Height);
        kids += page + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                          std::to_string(picture.Width + 72) + " " +
                          std::to_string(picture.Height + 72) + "] /Contents " + content +
                          " 0 R /Resources << /XObject << /Im " + image + " 0 R >> /Font << /F1 " +
                          std::to_string(fontObject) + " 0 R >> >> >>");
        std::string draw = "q " + width + " 0 0 " + height + " 36 36 cm /Im Do Q";
        if (withText)
            draw += " BT /F1 10 Tf 36 18 Td (Scanned page " + std::to_string(i + 1) + ") Tj ET";
        objects.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
                          "\nendstream");
        // qCompress puts the length in front of a zlib stream.
        const QByteArray pixels(reinterpret_cast<const char*>(picture.Pixels.data()),
                                static_cast<qsizetype>(picture.Pixels.size()));
        const QByteArray deflated = qCompress(pixels, 9).mid(4);
        objects.push_back(
            "<< /Type /XObject /Subtype /Image /Width " + width + " /Height " + height +
            " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length " +
            std::to_string(deflated.size()) + " >>\nstream\n" + deflated.toStdString() +
            "\nendstream");
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pictures.size()) + " >>";
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return HandWrittenPdf(objects);
}

// Empty pages of the sizes in points, then the further objects (numbered
// from 3 + the pages).
inline std::string EmptyPagesPdf(const std::vector<std::pair<int64_t, int64_t>>& sizes,
                                 std::string_view trailer = {},
                                 const std::vector<std::string>& moreObjects = {}) {
    std::string kids;
    for (size_t i = 0; i < sizes.size(); ++i)
        kids += std::to_string(3 + i) + " 0 R ";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                            std::to_string(sizes.size()) + " >>"};
    for (const auto& [width, height] : sizes)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) +
                          " " + std::to_string(height) + "] >>");
    objects.insert(objects.end(), moreObjects.begin(), moreObjects.end());
    return HandWrittenPdf(objects, trailer);
}

} // namespace trelvanic::test
