// Scan files to gray pages: every layout that scanners and PDF producers
// write reads as the picture it holds, the symbols on the pages read back to
// the exact record bytes with their page numbers, and every bad file is
// refused with a message naming it, before anything large is decoded.
#include "exception.h"
#include "picture_formats.h"
#include "scan_fixtures.h"
#include "scan_pages.h"
#include "symbol_finder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace trelvanic::test;

// Read by LeakSanitizer when the tests run under it.
extern "C" const char* __lsan_default_options() {
    // The suppressions path is joined to the option by string-literal concatenation, so the build
    // must define TRELVANIC_LSAN_SUPPRESSIONS as a string literal.
    return "suppressions=" TRELVANIC_LSAN_SUPPRESSIONS;
}

namespace {

// One page as the reader hands it over. The picture is held by value, so each page is a copy that
// outlives the handler call that delivered it.
struct TReadPage {
    int32_t Number;
    TGrayPage Picture;
};

// Collects every page ReadScanPages hands over. The handler always returns true, so reading never
// stops early. Any exception passes through to the caller.
std::vector<TReadPage> ReadPages(std::string_view bytes, std::string_view name,
                                 const TScanLimits& limits = {}) {
    std::vector<TReadPage> pages;
    ReadScanPages(bytes, name, limits, [&](int32_t page, const TGrayPage& picture) {
        pages.push_back({page, picture});
        return true;
    });
    return pages;
}

// Every symbol of the file with the number of the page it is on.
std::vector<std::pair<int32_t, std::string>> SymbolsOf(std::string_view bytes,
                                                       std::string_view name) {
    // Pages come in hand-over order and symbols within a page in FindSymbols order, and the
    // expected lists are compared in that order. For example, two pages each holding one record
    // give {1, first}, {2, second}.
    std::vector<std::pair<int32_t, std::string>> symbols;
    for (const TReadPage& page : ReadPages(bytes, name))
        for (const TFoundSymbol& symbol : FindSymbols(page.Picture))
            symbols.emplace_back(page.Number, symbol.Bytes);
    return symbols;
}

// The message of the Exception the call throws, or what went wrong instead.
template <typename Call> std::string MessageOf(Call call) {
    // Exception is caught first, so it is reported by its own message rather than as a foreign
    // exception. The fixed "no exception" result lets a successful call be checked against a plain
    // string.
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("not an Exception: ") + error.what();
    }
    return "no exception";
}

// Callers pass a size below the length, so this only drops the tail, making a file that ends in
// the middle of its data.
std::string Cut(std::string bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Each format must give back the exact record bytes, paired with the page that held them. The PDF
// with a text layer still expects only the two image symbols, so the text adds and shifts nothing.
TEST(ScanPagesTest, SymbolsReadBackFromEachFormatWithTheirPageNumbers) {
    const std::string first = GbkRecord("A-0001"), second = GbkRecord("B-0002");
    const TGrayPage one = SymbolPage(first), two = SymbolPage(second);
    const std::vector<std::pair<int32_t, std::string>> onePage = {{1, first}};
    const std::vector<std::pair<int32_t, std::string>> twoPages = {{1, first}, {2, second}};
    struct Case {
        const char* Name;
        std::string Bytes;
        std::vector<std::pair<int32_t, std::string>> Symbols;
    };
    const Case cases[] = {
        {"symbol.png", EncodePng(SymbolRaster(first)), onePage},
        {"symbol.jpg", JpegOf(one, EJpegLayout::GrayBaseline), onePage},
        {"two pages.tif", TiffOf({{one, ETiffLayout::Gray8Lzw}, {two, ETiffLayout::BilevelG4}}),
         twoPages},
        {"two pages.pdf", PdfOf({{one}, {two}}), twoPages},
        {"with a text layer.pdf", ImagePdf({SymbolPage(first, 1), SymbolPage(second, 1)}, true),
         twoPages},
    };
    // The case name is passed as the file name, and it is also streamed into the failure so a
    // mismatch shows which format broke.
    for (const Case& c : cases)
        EXPECT_EQ(SymbolsOf(c.Bytes, c.Name), c.Symbols) << c.Name;
}

TEST(ScanPagesTest, EveryLayoutReadsAsThePictureItHolds) {
    // Taller than a band of 256 rows, with a part strip, band and tile at the ends.
    const TGrayPage ramp = Ramp(24, 600);
    // The 1-bit picture of the ramp. It is what the bilevel PNG and G4 cases expect, including the
    // G4 TIFF that is written from the gray ramp itself.
    const TGrayPage bilevel = Bilevel(ramp);
    struct Case {
        const char* Name;
        std::string Bytes;
        const TGrayPage& Expected;
        // The largest allowed absolute difference for any single pixel. Lossless layouts use 0;
        // the JPEG cases allow 3 because lossy coding shifts gray values slightly.
        int Tolerance;
    };
    const Case cases[] = {
        {"1-bit palette.png", EncodePng(RasterOf(bilevel)), bilevel, 0},
        {"gray.png", PngOf(ramp, EPngLayout::Gray8), ramp, 0},
        {"gray 16-bit.png", PngOf(ramp, EPngLayout::Gray16), ramp, 0},
        {"black on transparent.png", PngOf(bilevel, EPngLayout::BlackOnTransparent), bilevel, 0},
        {"black on transparent 16-bit.png", PngOf(bilevel, EPngLayout::BlackOnTransparent16),
         bilevel, 0},
        {"black on transparent palette.png", PngOf(bilevel, EPngLayout::BlackOnTransparentPalette),
         bilevel, 0},
        {"gray.jpg", JpegOf(ramp, EJpegLayout::GrayBaseline), ramp, 3},
        {"colour progressive.jpg", JpegOf(ramp, EJpegLayout::ColourProgressive), ramp, 3},
        {"Adobe CMYK.jpg", JpegOf(ramp, EJpegLayout::AdobeCmyk), ramp, 3},
        {"gray LZW.tif", TiffOf({{ramp, ETiffLayout::Gray8Lzw}}), ramp, 0},
        {"bilevel G4.tif", TiffOf({{ramp, ETiffLayout::BilevelG4}}), bilevel, 0},
        {"from the bottom.tif", TiffOf({{ramp, ETiffLayout::Gray8FromBottom}}), ramp, 0},
        {"RGB tiles.tif", TiffOf({{ramp, ETiffLayout::RgbTiles}}), ramp, 0},
        {"gray and alpha.tif", TiffOf({{ramp, ETiffLayout::GrayAlpha}}), ramp, 0},
        {"palette.tif", TiffOf({{ramp, ETiffLayout::Palette8}}), ramp, 0},
        {"gray 16-bit.tif", TiffOf({{ramp, ETiffLayout::Gray16}}), ramp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TReadPage> pages;
        // Wrapping the read in MessageOf turns a throw into a failed expectation that shows the
        // message, and the loop goes on to the next case.
        EXPECT_EQ(MessageOf([&] { pages = ReadPages(c.Bytes, c.Name); }), "no exception");
        // Any count other than one would make pages[0] missing or misleading, so the pixel checks
        // are skipped for this case.
        if (pages.size() != 1) {
            ADD_FAILURE() << pages.size() << " pages";
            continue;
        }
        EXPECT_EQ(pages[0].Number, 1);
        const TGrayPage& read = pages[0].Picture;
        EXPECT_EQ(read.Width, c.Expected.Width);
        EXPECT_EQ(read.Height, c.Expected.Height);
        // Pixels are compared only when both buffers have the same size, which keeps the index
        // loop in bounds for both.
        if (read.Pixels.size() != c.Expected.Pixels.size()) continue;
        // The subtraction happens after promotion to int, so std::abs sees a signed difference
        // even when a read pixel is darker than the expected one.
        for (size_t i = 0; i < read.Pixels.size(); ++i)
            if (std::abs(read.Pixels[i] - c.Expected.Pixels[i]) > c.Tolerance) {
                // The flat index is turned back into coordinates using rows of Width pixels. With
                // Width 24, index 50 is (2, 2). Only the first differing pixel of a case is
                // reported.
                ADD_FAILURE() << "pixel (" << i % read.Width << ", " << i / read.Width << ") is "
                              << int{read.Pixels[i]} << ", not " << int{c.Expected.Pixels[i]};
                break;
            }
    }
}

// A PNG whose header claims the size, with a little image data after it.
std::string PngClaiming(uint32_t width, uint32_t height) {
    // Starts from a real PNG of a one-symbol raster, so the image data after the header stays
    // small; only the header fields are rewritten.
    std::string png = EncodePng(SymbolRaster("x", 1));
    // Width and height follow the signature, the chunk length and "IHDR".
    for (int i = 0; i < 4; ++i) {
        // Big-endian, top byte first: the shift steps through 24, 16, 8 and 0.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // Recomputes the IHDR chunk's CRC-32 over bytes 12 to 28, which are the 4-byte chunk type and
    // its 13 data bytes. The file therefore passes its checksum and is refused for its size, not
    // as damaged.
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    crc ^= 0xFFFFFFFF;
    // The checksum is stored big-endian right after the chunk data, in bytes 29 to 32.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// A JPEG whose frame header claims the size.
std::string JpegClaiming(uint16_t width, uint16_t height) {
    // Starts from a real 8x8 baseline JPEG. find locates the start of its first baseline frame
    // header.
    std::string jpeg = JpegOf(Ramp(8, 8), EJpegLayout::GrayBaseline);
    const size_t frame = jpeg.find("\xff\xc0");
    // Length, precision, then height and width, big-endian.
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width);
    return jpeg;
}

// A progressive JPEG whose last scan repeats past the limit of 1000 scans:
// each would be a pass over the whole image.
std::string JpegOfManyScans() {
    const std::string jpeg = JpegOf(Ramp(16, 16), EJpegLayout::ColourProgressive);
    // lastScan is the offset of the final start-of-scan marker. end leaves out the last two bytes,
    // where the end-of-image marker sits.
    const size_t lastScan = jpeg.rfind("\xff\xda"), end = jpeg.size() - 2;
    std::string many = jpeg.substr(0, lastScan);
    // The final scan segment is appended 1001 times before the closing marker. Together with the
    // earlier scans, the count passes 1000.
    for (int i = 0; i < 1001; ++i)
        many += jpeg.substr(lastScan, end - lastScan);
    return many + jpeg.substr(end);
}

// A little-endian TIFF of one 8-bit gray page claiming the size, its one
// strip of a single byte.
std::string TiffClaiming(uint32_t width, uint32_t height) {
    // Little-endian byte-order mark and magic number, then a first directory offset of 8, so the
    // directory follows right after this header.
    std::string tiff("II*\0\x08\0\0\0", 8);
    const auto put16 = [&](uint32_t v) {
        tiff += {static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // Writes the low half and then the high half, which gives a little-endian 32-bit value.
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        // Each 12-byte entry holds tag, type, a count of 1, and a 4-byte value field. A type 3
        // value fills the first two bytes and is padded with zero; a type 4 value fills all four.
        put16(tag), put16(type), put32(1), type == 3 ? (put16(value), put16(0)) : put32(value);
    };
    // The entry count must match the eight entry calls below. Changing it also moves the strip,
    // whose offset is computed from eight entries.
    put16(8);
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    // 8 + 2 + 96 + 4 = 110: the header, the count, eight 12-byte entries and the next-directory
    // offset.
    entry(273, 4, 8 + 2 + 8 * 12 + 4); // the strip right after the directory
    // Rows per strip equal to the height put the whole page in one strip, while its byte count
    // claims a single byte.
    entry(278, 4, height);
    entry(279, 4, 1);
    // A zero next-directory offset ends the file after one page. The one zero byte appended next
    // is the strip itself.
    put32(0);
    tiff += '\0';
    return tiff;
}

// An encrypted PDF whose user password is not empty: its key cannot be found.
std::string LockedPdf() {
    // The /O and /U strings are repeated hex digits of full length, so the encryption dictionary
    // parses while matching no password.
    const std::string o(64, 'a'), u(64, 'b');
    return EmptyPagesPdf({{595, 842}},
                         "/Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                         "<00112233445566778899AABBCCDDEEFF>]",
                         {"<< /Filter /Standard /V 1 /R 2 /O <" + o + "> /U <" + u + "> /P -4 >>"});
}

// Poppler would open it: its cross-reference table lies before the cut.
std::string CutBeforeItsEnd(const std::string& pdf) {
    // Drops the final end marker and everything after it. The test expects this to be refused as a
    // file that ends early.
    return pdf.substr(0, pdf.rfind("%%EOF"));
}

TEST(ScanPagesTest, RefusesABadFileNamingIt) {
    const TGrayPage symbol = SymbolPage(GbkRecord("C-0003"));
    const std::string png = EncodePng(SymbolRaster(GbkRecord("C-0003")));
    const std::string jpeg = JpegOf(symbol, EJpegLayout::GrayBaseline);
    const std::string tiff = TiffOf({{symbol, ETiffLayout::Gray8Lzw}});
    const std::string pdf = PdfOf({{symbol}});
    TScanLimits small;
    small.MaxFileBytes = 100;
    TScanLimits twoPages;
    twoPages.MaxPages = 2;
    struct Case {
        const char* Name;
        std::string Bytes;
        TScanLimits Limits;
        std::string Message;
    };
    // Cases whose message ends in "(" fix only the prefix and leave the library's detail open.
    // Sizes are checked as a product: 100000 x 100000 and 60000 x 60000 are both far above 120
    // megapixels, and 4000000000 x 1 is refused despite being a single row. TIFF and PDF messages
    // name page 1, while PNG and JPEG messages name only the file.
    const Case cases[] = {
        {"notes.txt",
         "Dear colleagues,\nthe scans follow.\n",
         {},
         "Cannot read \"notes.txt\": it is not a PNG, JPEG, TIFF or PDF file."},
        {"empty.pdf", "", {}, "Cannot read \"empty.pdf\": the file is empty."},
        {"big.png", png, small,
         "Cannot read \"big.png\": the file is larger than the limit of 100 bytes."},
        {"cut.png",
         Cut(png, png.size() / 2),
         {},
         "Cannot read \"cut.png\": the PNG data is damaged ("},
        {"cut.jpg",
         Cut(jpeg, jpeg.size() / 2),
         {},
         "Cannot read \"cut.jpg\": the JPEG data is damaged (Premature end of JPEG file)."},
        {"many scans.jpg",
         JpegOfManyScans(),
         {},
         "Cannot read \"many scans.jpg\": the JPEG data is damaged (more than 1000 scans)."},
        {"cut header.jpg",
         Cut(jpeg, 40),
         {},
         "Cannot read \"cut header.jpg\": the JPEG data is damaged ("},
        {"cut.tif",
         Cut(tiff, tiff.size() / 2),
         {},
         "Cannot read \"cut.tif\": the TIFF data is damaged ("},
        {"cut.pdf",
         Cut(pdf, pdf.size() / 2),
         {},
         "Cannot read \"cut.pdf\": the PDF data is damaged ("},
        {"cut before its end.pdf",
         CutBeforeItsEnd(EmptyPagesPdf({{595, 842}})),
         {},
         "Cannot read \"cut before its end.pdf\": the PDF data is damaged (the file ends early)."},
        {"broken.pdf",
         "%PDF-1.4\nnothing a reader could use\n%%EOF\n",
         {},
         "Cannot read \"broken.pdf\": the PDF data is damaged."},
        {"locked.pdf",
         LockedPdf(),
         {},
         "Cannot read \"locked.pdf\": it is protected by a password."},
        {"huge.png",
         PngClaiming(100000, 100000),
         {},
         "Cannot read \"huge.png\": the page is 100000 x 100000 pixels, more than the limit of 120 "
         "megapixels."},
        {"huge.jpg",
         JpegClaiming(60000, 60000),
         {},
         "Cannot read \"huge.jpg\": the page is 60000 x 60000 pixels, more than the limit of 120 "
         "megapixels."},
        {"huge.tif",
         TiffClaiming(100000, 100000),
         {},
         "Cannot read page 1 of \"huge.tif\": the page is 100000 x 100000 pixels, more than the "
         "limit of 120 "
         "megapixels."},
        {"one line.tif",
         TiffClaiming(4'000'000'000u, 1),
         {},
         "Cannot read page 1 of \"one line.tif\": the page is 4000000000 x 1 pixels, more than the "
         "limit of 120 "
         "megapixels."},
        // 100000 points at 300 dpi: 416667 pixels a side.
        {"huge.pdf",
         EmptyPagesPdf({{100000, 100000}}),
         {},
         "Cannot read page 1 of \"huge.pdf\": the page is 416667 x 416667 pixels, more than the "
         "limit of 120 "
         "megapixels."},
        {"float.tif",
         TiffOf({{Ramp(8, 8), ETiffLayout::Float32}}),
         {},
         "Cannot read page 1 of \"float.tif\": the TIFF page cannot be decoded ("},
        {"three pages.tif",
         TiffOf({{symbol, ETiffLayout::Gray8Lzw},
                 {symbol, ETiffLayout::Gray8Lzw},
                 {symbol, ETiffLayout::Gray8Lzw}}),
         twoPages, "Cannot read \"three pages.tif\": it has 3 pages, more than the limit of 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Counts the pages handed over. A refused file must deliver none, so each check here must
        // fail before the first handler call.
        int handedOver = 0;
        // A coarse wall-clock bound. A reader that decoded or allocated the claimed size before
        // refusing it would far exceed five seconds.
        const auto started = std::chrono::steady_clock::now();
        const std::string message = MessageOf([&] {
            ReadScanPages(c.Bytes, c.Name, c.Limits,
                          [&](int32_t, const TGrayPage&) { return ++handedOver, true; });
        });
        EXPECT_EQ(message.substr(0, c.Message.size()), c.Message) << message;
        EXPECT_EQ(handedOver, 0);
        // Refused before anything large is decoded or allocated.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

// A white page stored as one strip, with the strip's offset
// moved to `fromTheEnd` bytes before the file's end when given: the file
// then ends within the strip.
std::string OneStripTiff(uint32_t width, uint32_t height, std::optional<uint32_t> fromTheEnd = {}) {
    // Opening the file creates it under a unique name, which libtiff then writes to. The file is
    // removed when this object goes out of scope, after its bytes have been read back.
    QTemporaryFile file;
    if (!file.open()) return {};
    const std::string path = file.fileName().toStdString();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // Stored as it is when it is to be cut, so that what is missing is read.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION,
                 fromTheEnd ? COMPRESSION_NONE : COMPRESSION_ADOBE_DEFLATE);
    // One strip holding every row. For 6000 x 4000 that is 24,000,000 bytes once decompressed, all
    // needed in one allocation.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    const std::vector<uint8_t> row(width, 255);
    for (uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(row.data()), y, 0);
    TIFFClose(tiff);
    // Read back only after TIFFClose, so the strip and the directory have been written out.
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!fromTheEnd) return bytes;
    // Little-endian classic TIFF: the first directory's StripOffsets entry.
    uint32_t directory = 0;
    // memcpy reads these fields in host byte order, which matches the file's little-endian layout
    // only on a little-endian host.
    std::memcpy(&directory, bytes.data() + 4, 4);
    uint16_t entries = 0;
    std::memcpy(&entries, bytes.data() + directory, 2);
    for (uint16_t e = 0; e < entries; ++e) {
        // Entries are 12 bytes each and follow the 2-byte count. With a single strip, the strip's
        // offset sits directly in the entry's value field at +8.
        char* entry = bytes.data() + directory + 2 + 12 * e;
        uint16_t tag = 0;
        std::memcpy(&tag, entry, 2);
        // With fromTheEnd 100, the strip is said to start 100 bytes before the end. A 300 x 200
        // page needs 60000 bytes, which matches the expected "100 of" message.
        const auto offset = static_cast<uint32_t>(bytes.size() - *fromTheEnd);
        if (tag == TIFFTAG_STRIPOFFSETS) std::memcpy(entry + 8, &offset, 4);
    }
    return bytes;
}

// What stopped a page is said as it is: memory by its limit, a file that
// ends within a page's data as that, not as a scanline number libtiff
// never reached.
TEST(ScanPagesTest, AMessageNamesTheCauseAsItIs) {
    TScanLimits small;
    // 80 << 20 is 83,886,080 bytes, the 80 MiB named in the messages.
    small.ReaderBytes = uint64_t{80} << 20;
    const std::string progressive = JpegOf(Ramp(3000, 3000), EJpegLayout::ColourProgressive);
    const std::string oneStrip = OneStripTiff(6000, 4000);
    struct TCase {
        const char* Name;
        std::string Bytes;
        TScanLimits Limits;
        std::string Message;
    };
    // The two memory cases are also read at the end under default limits, which shows the refusal
    // comes from the lowered limit and not from the files.
    const TCase cases[] = {
        // Its coefficients (27 MB) do not fit beside the page in 80 MiB.
        {"progressive.jpg", progressive, small,
         "Cannot read \"progressive.jpg\": the page needs more memory than the limit of 80 MiB "
         "allows."},
        // Its strip (24 MB) is one allocation above what 80 MiB leaves.
        {"one strip.tif", oneStrip, small,
         "Cannot read page 1 of \"one strip.tif\": the page needs more memory than the limit of "
         "80 MiB allows."},
        {"ends in its strip.tif",
         OneStripTiff(300, 200, 100),
         {},
         "Cannot read page 1 of \"ends in its strip.tif\": the TIFF data is damaged (the file "
         "ends within the page's data: 100 of "},
    };
    // Only message prefixes are compared, and the handler accepts every page.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::string message = MessageOf([&] {
            ReadScanPages(test.Bytes, test.Name, test.Limits,
                          [](int32_t, const TGrayPage&) { return true; });
        });
        EXPECT_EQ(message.substr(0, test.Message.size()), test.Message) << message;
    }
    // Within the usual limits both are read.
    EXPECT_EQ(ReadPages(progressive, "progressive.jpg").size(), 1u);
    EXPECT_EQ(ReadPages(oneStrip, "one strip.tif").size(), 1u);
}

// The pages before a faulty one are handed over, and the message names the
// faulty page.
TEST(ScanPagesTest, AFaultyPageIsNamedAfterThePagesBeforeIt) {
    const TGrayPage symbol = SymbolPage(GbkRecord("D-0004"));
    const std::string twoTiffPages =
        TiffOf({{symbol, ETiffLayout::Gray8Lzw}, {symbol, ETiffLayout::Gray8Lzw}});
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message;
    };
    // The second PDF page is 100000 x 842 points. At 300 dpi, 842 points come to 3508.33 pixels,
    // and the expected 3509 shows the size is rounded up.
    const Case cases[] = {
        {"second cut.tif", Cut(twoTiffPages, twoTiffPages.size() - 20),
         "Cannot read page 2 of \"second cut.tif\": the TIFF data is damaged ("},
        {"second float.tif",
         TiffOf({{symbol, ETiffLayout::Gray8Lzw}, {Ramp(8, 8), ETiffLayout::Float32}}),
         "Cannot read page 2 of \"second float.tif\": the TIFF page cannot be decoded ("},
        {"second huge.pdf", EmptyPagesPdf({{595, 842}, {100000, 842}}),
         "Cannot read page 2 of \"second huge.pdf\": the page is 416667 x 3509 pixels, more than "
         "the limit of 120 "
         "megapixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Must end up as exactly {1}. Page 1 is delivered before page 2's fault is raised, so the
        // pages are read and handed over one at a time.
        std::vector<int32_t> handedOver;
        const std::string message = MessageOf([&] {
            ReadScanPages(c.Bytes, c.Name, {}, [&](int32_t page, const TGrayPage&) {
                handedOver.push_back(page);
                return true;
            });
        });
        EXPECT_EQ(message.substr(0, c.Message.size()), c.Message) << message;
        EXPECT_EQ(handedOver, std::vector<int32_t>{1});
    }
}

// How the window cancels: the handler's false ends the reading at once.
TEST(ScanPagesTest, StopsAfterThePageWhoseHandlerSaysSo) {
    const TGrayPage symbol = SymbolPage(GbkRecord("E-0005"));
    const std::string tiff = TiffOf({{symbol}, {symbol}, {symbol}});
    const std::string pdf = PdfOf({{symbol}, {symbol}, {symbol}});
    for (const auto& [name, bytes] :
         {std::pair{"three pages.tif", tiff}, std::pair{"three pages.pdf", pdf}}) {
        SCOPED_TRACE(name);
        std::vector<int32_t> handedOver;
        ReadScanPages(bytes, name, {}, [&](int32_t page, const TGrayPage&) {
            handedOver.push_back(page);
            // True for page 1 and false for page 2, so page 3 is never read and the list is {1, 2}
            // for both formats.
            return page < 2;
        });
        EXPECT_EQ(handedOver, (std::vector<int32_t>{1, 2}));
    }
}

class ScanFileTest : public testing::Test {
protected:
    // The file goes in the fixture's temporary folder. The ofstream is a temporary, so it is
    // flushed and closed at the end of the statement, before the path is returned.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path =
            std::filesystem::path(Folder.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Created for each test and removed with its contents when the fixture is destroyed.
    QTemporaryDir Folder;
};

TEST_F(ScanFileTest, ReadsTheFileItNames) {
    const std::string record = GbkRecord("F-0006");
    const std::filesystem::path path = Write("scan.png", EncodePng(SymbolRaster(record)));
    std::vector<std::string> symbols;
    // Takes a path rather than bytes and hands over pages through the same kind of handler as
    // ReadScanPages.
    ReadScanFile(path, {}, [&](int32_t page, const TGrayPage& picture) {
        EXPECT_EQ(page, 1);
        for (const TFoundSymbol& symbol : FindSymbols(picture))
            symbols.push_back(symbol.Bytes);
        return true;
    });
    EXPECT_EQ(symbols, std::vector<std::string>{record});
}

TEST_F(ScanFileTest, RefusesAFileItCannotReadNamingIt) {
    TScanLimits small;
    small.MaxFileBytes = 500;
    const std::filesystem::path large =
        Write("large.png", EncodePng(SymbolRaster(GbkRecord("G-0007"))));
    // Guards the case: the limit only applies if the written PNG is in fact larger than 500 bytes.
    ASSERT_GT(std::filesystem::file_size(large), 500u);
    // Never written, so the read meets a missing file.
    const std::filesystem::path missing = Folder.path().toStdString() + "/missing.pdf";
    // The folder itself is passed as a file path, which must be refused with its own reason.
    const std::filesystem::path folder = Folder.path().toStdString();
    struct Case {
        std::filesystem::path Path;
        TScanLimits Limits;
        std::string Reason;
    };
    const Case cases[] = {
        {large, small, "the file is larger than the limit of 500 bytes."},
        {missing, {}, "No such file or directory."},
        {folder, {}, "it is a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        bool handedOver = false;
        // The whole message is compared, with the path exactly as given, so the full path appears
        // rather than just the file name.
        EXPECT_EQ(MessageOf([&] {
                      ReadScanFile(c.Path, c.Limits,
                                   [&](int32_t, const TGrayPage&) { return handedOver = true; });
                  }),
                  "Cannot read \"" + c.Path.string() + "\": " + c.Reason);
        // No case may deliver a page before it is refused.
        EXPECT_FALSE(handedOver);
    }
}

} // namespace
