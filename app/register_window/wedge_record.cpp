#include "wedge_record.h"

#include "document_record.h"
#include "gbk_codec.h"

#include <algorithm>
#include <exception>

namespace {

const QString Start = QString::fromUtf8(BarcodeVersion);
const QString End = QStringLiteral("^|");

} // namespace

bool StartsRecord(const QString& typed) {
    return typed.trimmed().startsWith(Start);
}

bool IsUnfinishedRecord(const QString& typed) {
    return StartsRecord(typed) && !typed.trimmed().endsWith(End);
}

TWedgeRecord WedgeRecord(const QString& typed) {
    const QString text = typed.trimmed();
    if (!text.startsWith(Start) || !text.endsWith(End)) {
        return {{},
                QStringLiteral("收到的不是公文条码记录：记录应以“%1”开头、以“^|”结尾。\n收到：%2")
                    .arg(Start, text.left(80))};
    }
    // A scanner that cannot type Chinese types a question mark for each
    // character; a document's record always has Chinese in it (its unit at
    // least), so question marks with none at all are such a scanner's.
    const bool anyChinese =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
    if (!anyChinese && text.contains(u'?')) {
        return {{},
                QStringLiteral("收到的记录中汉字变成了问号（?），未登记：扫描枪在键盘模式下不能输入汉字。"
                               "请将扫描枪设为串口（虚拟COM口）模式，或用“读取公文条码”读取扫描件。")};
    }
    try {
        return {Utf8ToGbk(text.toStdString(), "record"), {}};
    } catch (const std::exception&) {
        return {{}, QStringLiteral("收到的记录中有公文条码不能包含的字符（GBK以外），未登记。")};
    }
}
