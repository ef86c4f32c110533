// What the reading window's tests feed it: documents whose fields are known
// in UTF-8, their symbols as the window draws them made into PNG files and
// PDFs of a page each, written into a test's folder, and a wait for the
// window to finish reading.
#pragma once

#include "document_record.h"
// Its PrintTo shows a QString in a failure as text.
#include "docx_reader.h"
#include "gbk_codec.h"
#include "picture_formats.h"
#include "scan_fixtures.h"
#include "scan_window.h"

#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace trelvanic::test {

// A document's fourteen values in UTF-8 as the table shows them: a title of
// two lines (LF), the barcode number telling documents apart.
inline std::array<std::string, 14> DocumentValues(std::string_view number) {
    return {std::string(number),
            "国务院办公厅",
            "通知",
            "国办发〔2026〕12号",
            "各省、自治区、直辖市人民政府",
            "关于公文条码的通知\n（第二行）",
            "秘密",
            "10年",
            "特急",
            "20260112",
            "公开发布",
            "办公厅秘书局",
            "20260113",
            "附件：无"};
}

inline TDocumentFields FieldsOf(const std::array<std::string, 14>& values) {
    TDocumentFields fields;
    for (size_t f = 0; f < values.size(); ++f) {
        std::string value = values[f];
        // A memo's lines reach the record joined by CR LF.
        for (size_t at = value.find('\n'); at != std::string::npos; at = value.find('\n', at + 2))
            value.replace(at, 1, "\r\n");
        fields.*DocumentFieldInfos[f].Member = Utf8ToGbk(value, "");
    }
    return fields;
}

inline std::string DocumentRecord(std::string_view number) {
    return BuildDocumentRecord(FieldsOf(DocumentValues(number)));
}

inline QString WriteTestFile(const QTemporaryDir& folder, const QString& name,
                             const std::string& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The symbol scaled up 3 times with its quiet zone, as a PNG file.
inline std::string SymbolPng(std::string_view record) {
    return EncodePng(SymbolRaster(record, 3));
}

// A page a record.
inline std::string SymbolPdf(const std::vector<std::string>& records) {
    std::vector<TPdfPicture> pages;
    for (const std::string& record : records)
        pages.push_back({SymbolPage(record), 150, 150, 2});
    return PdfOf(pages);
}

// Reads the files and waits until the window has read all it was given.
inline void ReadAndWait(TScanWindow& window, const QStringList& files) {
    QSignalSpy finished(&window, &TScanWindow::ReadingFinished);
    window.ReadFiles(files);
    ASSERT_TRUE(finished.wait(60000)) << "reading did not finish";
}

// The message list's lines.
inline QStringList MessagesOf(const TScanWindow& window) {
    QStringList messages;
    for (int row = 0; row < window.MessageList->count(); ++row)
        messages << window.MessageList->item(row)->text();
    return messages;
}

} // namespace trelvanic::test
