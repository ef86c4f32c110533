#include "export_document.h"

#include "document_record.h"
#include "exception.h"
#include "gbk_codec.h"
#include "picture_formats.h"
#include "unicode_text.h"

TSymbolRequest WindowSymbolRequest() {
    return {efFixedColumns, WindowSymbolColumns, 0, WindowSymbolErrorLevel};
}

TPictureLayout WindowPictureLayout() {
    return {1, WindowSymbolLineHeight, 0};
}

TMonoRaster WindowSymbolPicture(std::string_view record) {
    const std::optional<TSymbolModules> symbol = EncodeSymbol(record, WindowSymbolRequest());
    // Bytes alone never make the engine refuse them for another reason.
    if (!symbol) throw Exception("The barcode could not be encoded");
    return RasterizeSymbol(*symbol, WindowPictureLayout());
}

std::u16string UsageNote() {
    return Utf8ToUtf16(
        "\n\r\n\r使用方法：鼠标右击条码图片复制后可粘贴至其他文档。更多详情请访问：" +
        std::string(ProductWebSite));
}

std::u16string InformationText(const TDocumentFields& fields) {
    return Utf8ToUtf16(GbkToUtf8(BuildInformationText(fields), "信息字段表"));
}

TDocumentPicture DocumentPicture(const TMonoRaster& raster) {
    return {raster.Width, raster.Height, EncodePng(raster)};
}

TDocumentModel BuildExportDocument(const TDocumentFields& fields) {
    const TMonoRaster symbol = WindowSymbolPicture(BuildDocumentRecord(fields));
    // The export's own order: the note into the new document, the symbol at
    // the insertion point (its start), the information text in front of the
    // first paragraph, and that paragraph bold.
    TDocumentModel document;
    TTextRange first = document.ParagraphRange(0);
    document.InsertBefore(first, UsageNote());
    document.Paste(DocumentPicture(symbol));
    first = document.ParagraphRange(0);
    document.InsertBefore(first, InformationText(fields));
    document.SetBold(document.ParagraphRange(0), true);
    return document;
}
