// The window's messages in Chinese: every error the program words itself is
// shown through the translation built with Qt's Linguist tools; the texts the
// window has always quoted stay as they are.
#include "exception_message.h"
#include "translations.h"

#include "exception.h"
#include "file_error.h"
#include "file_output.h"
#include "gbk_codec.h"
#include "symbol_check.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

// Runs fail and turns any std::exception it throws into the shown text through
// TExceptionMessage::Of; a fail that throws nothing yields "(no error)", so the comparison fails
// with a readable value rather than an empty string.
QString MessageOf(const std::function<void()>& fail) {
    try {
        fail();
    } catch (const std::exception& error) {
        return TExceptionMessage::Of(error);
    }
    return QStringLiteral("(no error)");
}

TEST(ExceptionMessageTest, TheProgramsOwnMessagesReadInChinese) {
    // QApplication keeps a reference to argc, so argc and argv live in this scope as long as
    // application does; argv ends with a null pointer like a program's own argv.
    int argc = 1;
    char name[] = "window";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // The translations must be installed before any message is formed, since every expected
    // Chinese text below comes from them; without them the English wording would be returned.
    ASSERT_TRUE(InstallTranslations(application));

    // Most cases check that an English message from the core is reworded in Chinese, some keeping
    // only part of it (the damaged table drops which part ends early, the large table drops its
    // byte count); the unknown predicate falls back to English with the capitalised file kind in
    // front, and the quoted text comes back unchanged.
    const struct {
        const char* Name;
        std::function<void()> Fail;
        QString Expected;
    } cases[] = {
        {"a character outside GBK", [] { Utf8ToGbk("第😀号", "文种或刊名"); },
         QStringLiteral("字段“文种或刊名”中的字符 \"😀\" (U+1F600) 无法用代码页 936（GBK）表示，请删除或改写它。")},
        {"a folder that cannot be written",
         [] { WriteFileWhole("/proc/trelvanic/a.docx", "x", "the document"); },
         QStringLiteral("无法写入“/proc/trelvanic/a.docx”：文件不存在")},
        // The core's file errors and scan errors, worded in English for the command line.
        {"a .doc", [] { throw TFileError("document", "is a Word 97-2003 document (.doc), a WPS document (.wps) or a .docx with a password, which cannot be read: open it in Word or WPS and save it without a password as a Word document (.docx).").Named("\"/x/旧.doc\""); },
         QStringLiteral("文档“/x/旧.doc”是 Word 97-2003 文档（.doc）、WPS 文档（.wps）或有密码的 .docx，无法读取：请在 Word 或 WPS 中打开它，去掉密码后另存为 Word 文档（.docx）。")},
        {"a damaged table", [] { throw TFileError("workbook", "is damaged: its part xl/workbook.xml ends early.").Named("\"t.xlsx\""); },
         QStringLiteral("工作簿“t.xlsx”已损坏，无法读取。")},
        {"a table too large", [] { throw TFileError("table", "is larger than the limit of 64 MiB: it holds 70000000 bytes."); },
         QStringLiteral("表格超过了 64 MiB 的上限。")},
        {"a file that cannot be opened", [] { throw TFileError("document", "cannot be opened: Permission denied.").Named("\"a.docx\""); },
         QStringLiteral("文档“a.docx”无法打开：没有权限。")},
        {"a scan's page", [] { throw Exception("Cannot read page 3 of \"a.pdf\": the page is damaged."); },
         QStringLiteral("无法读取“a.pdf”第 3 页：这一页已损坏。")},
        {"a page the barcode reader fails on", [] { throw Exception("Cannot read page 1 of \"a.png\": the barcode reader failed on it (signal 6, Aborted)."); },
         QStringLiteral("无法读取“a.png”第 1 页：识读程序在这一页上出错退出。")},
        {"a file read too long", [] { throw Exception("Cannot read \"a.pdf\": reading it took longer than the limit of 300 seconds; the pages from page 4 on were not read."); },
         QStringLiteral("无法读取“a.pdf”：读取用时超过了 300 秒的上限，从第 4 页起没有读取。")},
        {"a value the window does not offer", [] { throw Exception("The field \"秘密等级\" holds \"绝密级\", which is none of the values the window offers: \"无\", \"秘密\", or empty."); },
         QStringLiteral("字段“秘密等级”的值“绝密级”不是窗口中可选的值：“无”、“秘密”，或留空。")},
        {"a file name holding a marker", [] { throw Exception("\"100%1.docx\" is already in the output folder and was not replaced."); },
         QStringLiteral("输出文件夹中已有“100%1.docx”，没有覆盖它。")},
        {"a folder that cannot be made", [] { throw Exception("Cannot make the output folder \"/x/out\": Permission denied."); },
         QStringLiteral("无法建立输出文件夹“/x/out”：没有权限。")},
        {"a predicate not known", [] { throw TFileError("document", "is strange in a new way.").Named("\"a.docx\""); },
         QStringLiteral("The document \"a.docx\" is strange in a new way.")},
        {"the quoted text", [] { throw TTextTooBig(); }, QStringLiteral("The text is too big")},
        {"out of memory", [] { throw std::bad_alloc(); },
         QStringLiteral("内存不足，无法完成这一步：请关闭其他程序或改用较小的文件，然后重试。")},
    };
    // SCOPED_TRACE names the failing case, since the expected texts alone do not say which wording
    // rule broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MessageOf(c.Fail), c.Expected);
    }
    // The test expects the check on an empty raster to fail for "x"; only the opening of its
    // message is compared, and the rest is left unchecked.
    const QString misread = MessageOf([] { CheckSymbolReadsBack(TMonoRaster{}, "x"); });
    EXPECT_TRUE(misread.startsWith(QStringLiteral("条码未输出："))) << misread.toStdString();
}

} // namespace
