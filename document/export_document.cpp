#include "export_document.h"

#include "document_record.h"
#include "exception.h"
#include "field_warnings.h"
#include "gbk_codec.h"
#include "emf_picture.h"
#include "picture_formats.h"
#include "unicode_text.h"

TSymbolRequest WindowSymbolRequest() {
    return {efFixedColumns, WindowSymbolColumns, 0, WindowSymbolErrorLevel};
}

TPictureLayout WindowPictureLayout() {
    return {1, WindowSymbolLineHeight, 0};
}

TSymbolModules WindowSymbolModules(std::string_view record) {
    std::optional<TSymbolModules> symbol = EncodeSymbol(record, WindowSymbolRequest());
    // Bytes alone never make the engine refuse them for another reason.
    if (!symbol) throw Exception("The barcode could not be encoded");
    return std::move(*symbol);
}

TMonoRaster WindowSymbolPicture(std::string_view record, const TSymbolReadBack& readBack) {
    TMonoRaster picture = RasterizeSymbol(WindowSymbolModules(record), WindowPictureLayout());
    readBack(picture, record);
    return picture;
}

TVectorSymbol VectorSymbol(const TSymbolModules& symbol, std::string_view record,
                           int32_t lineHeight, double moduleMillimetres,
                           const TSymbolReadBack& readBack) {
    const TSymbolDrawing drawing = DrawSymbol(symbol, lineHeight, WindowVectorQuietZone);
    // Both formats draw exactly these rectangles.
    readBack(RasterizeDrawing(drawing), record);
    return {EncodeEmf(drawing, moduleMillimetres), EncodeSvg(drawing, 1, moduleMillimetres)};
}


std::u16string UsageNote() {
    return Utf8ToUtf16(
        "\n\r\n\r使用方法：鼠标右击条码图片复制后可粘贴至其他文档。更多详情请访问：" +
        std::string(ProductWebSite));
}

std::u16string InformationText(const TDocumentFields& fields) {
    std::u16string text = Utf8ToUtf16(GbkToUtf8(BuildInformationText(fields), "信息字段表"));
    // A control the symbol carries is shown, not dropped as XML would have
    // it: the document and the symbol must not differ unseen.
    for (char16_t& c : text)
        if (c < 0x80 && IsInvisibleControl(static_cast<unsigned char>(c)))
            c = static_cast<char16_t>(ControlPicture(static_cast<unsigned char>(c)));
    return text;
}

TDocumentPicture DocumentPicture(const TMonoRaster& raster) {
    constexpr int64_t emuPerPixel = 914400 / 96;
    return {TPictureKind::Png, EncodePng(raster), raster.Width * emuPerPixel,
            raster.Height * emuPerPixel};
}

std::optional<TDocumentPicture> MetafilePicture(std::string emf) {
    const std::optional<TEmfFrame> frame = EmfFrameOf(emf);
    if (!frame) return std::nullopt;
    constexpr int64_t emuPerUnit = 360; // a hundredth of a millimetre
    return TDocumentPicture{TPictureKind::Emf, std::move(emf), frame->Width * emuPerUnit,
                            frame->Height * emuPerUnit};
}

TDocumentModel BuildExportDocument(const TDocumentFields& fields, const TSymbolGeometry& geometry) {
    const std::string record = BuildDocumentRecord(fields);
    // Our own metafile always states its frame.
    TDocumentPicture symbol = *MetafilePicture(VectorSymbol(WindowSymbolModules(record), record,
                                                            geometry.LineHeight,
                                                            geometry.ModuleMillimetres)
                                                   .Emf);
    // The export's own order: the note into the new document, the symbol at
    // the insertion point (its start), the information text in front of the
    // first paragraph, and that paragraph bold.
    TDocumentModel document;
    TTextRange first = document.ParagraphRange(0);
    document.InsertBefore(first, UsageNote());
    document.Paste(std::move(symbol));
    first = document.ParagraphRange(0);
    document.InsertBefore(first, InformationText(fields));
    document.SetBold(document.ParagraphRange(0), true);
    return document;
}
