// The window's messages in Chinese: every error the program words itself is
// shown through the translation built with Qt's Linguist tools; the texts the
// window has always quoted stay as they are.
#include "exception_message.h"
#include "translations.h"

#include "exception.h"
#include "file_output.h"
#include "gbk_codec.h"
#include "symbol_check.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

QString MessageOf(const std::function<void()>& fail) {
    try {
        fail();
    } catch (const std::exception& error) {
        return TExceptionMessage::Of(error);
    }
    return QStringLiteral("(no error)");
}

TEST(ExceptionMessageTest, TheProgramsOwnMessagesReadInChinese) {
    int argc = 1;
    char name[] = "window";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_TRUE(InstallTranslations(application));

    const struct {
        const char* Name;
        std::function<void()> Fail;
        QString Expected;
    } cases[] = {
        {"a character outside GBK", [] { Utf8ToGbk("第😀号", "文种或刊名"); },
         QStringLiteral("字段“文种或刊名”中的字符 \"😀\" (U+1F600) 无法用代码页 936（GBK）表示，请删除或改写它。")},
        {"a folder that cannot be written",
         [] { WriteFileWhole("/proc/trelvanic/a.docx", "x", "the document"); },
         QStringLiteral("无法写入“/proc/trelvanic/a.docx”：No such file or directory")},
        {"the quoted text", [] { throw TTextTooBig(); }, QStringLiteral("The text is too big")},
        {"out of memory", [] { throw std::bad_alloc(); },
         QStringLiteral("内存不足，无法完成这一步：请关闭其他程序或改用较小的文件，然后重试。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MessageOf(c.Fail), c.Expected);
    }
    const QString misread = MessageOf([] { CheckSymbolReadsBack(TMonoRaster{}, "x"); });
    EXPECT_TRUE(misread.startsWith(QStringLiteral("条码未输出："))) << misread.toStdString();
}

} // namespace
