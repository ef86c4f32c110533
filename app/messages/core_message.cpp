/*
 * Turns the core's English messages into the clerk's words by matching each one against tables of
 * anchored patterns, in table order, and filling the matched groups into the first matching
 * wording. Each public function picks its table. File errors are rebuilt from kind, source and
 * predicate. A scan's fault is split by one "Cannot read" pattern into page, name and reason.
 * Other messages go through the batch and window table. A group may be a system's reason, which is
 * reworded again through the system table. An empty result means that no pattern matched, and the
 * caller then keeps the English it has.
 */
#include "core_message.h"

#include <QHash>
#include <QRegularExpression>

#include <span>

namespace {

// An English wording and the clerk's, whose %1, %2 ... take the pattern's
// groups; the group SystemReason (if any) is a system's reason, reworded too.
struct TWording {
    // Matched against the whole message, as Compiled anchors it, so a pattern must cover every
    // character, including a final full stop.
    const char* Pattern;
    // Each %N takes group N of the match; marker numbers are single digits.
    const char* Clerk;
    // The group whose text is looked up again in SystemReasons; the default 0 picks no group, as
    // no wording here uses %0.
    int SystemReason = 0;
};

// Why a file could not be opened, as the system says it.
constexpr TWording SystemReasons[] = {
    {"No such file or directory", "文件不存在"},
    {"Permission denied", "没有权限"},
    {"Is a directory", "它是文件夹"},
    {"Input/output error", "读写时出错（磁盘或网络故障）"},
    {"No space left on device", "磁盘已满"},
    {"Read-only file system", "磁盘是只读的"},
    {"Disk quota exceeded", "超出了磁盘配额"},
};

// Tried in order and the first match wins, so each narrower wording stands above the broader one
// it would lose to, such as the memory case above the general "cannot be read". Example: "is
// larger than the limit of 10 MB: it holds 123 bytes." gives group 1 "10 MB", because the lazy
// group stops where the optional byte count can begin.
constexpr TWording FilePredicates[] = {
    {"is empty\\.", "是空文件。"},
    {"is a folder, not a file\\.", "是文件夹，不是文件。"},
    {"is not a regular file \\(a FIFO, a device or a socket\\)\\.", "不是普通文件。"},
    {"is larger than the limit of (.+?)(?:: it holds \\d+ bytes)?\\.", "超过了 %1 的上限。"},
    {"cannot be read: there is not enough memory for it\\..*", "无法读取：内存不足。"},
    {"cannot be read: .*", "无法读取。"},
    {"is no \\.docx document: it is not a zip package\\.", "不是 .docx 文档：它不是 zip 压缩包。"},
    {"is no \\.docx document: .*", "不是 .docx 文档。"},
    {"is no Word document: .*", "不是 Word 文档。"},
    {"is a Word 97-2003 document \\(\\.doc\\), a WPS document \\(\\.wps\\) or a \\.docx with a "
     "password, which cannot be read: .*",
     "是 Word 97-2003 文档（.doc）、WPS 文档（.wps）或有密码的 .docx，无法读取：请在 Word 或 WPS "
     "中打开它，去掉密码后另存为 Word 文档（.docx）。"},
    {"is an RTF document, which cannot be read: .*",
     "是 RTF 文档，无法读取：请在 Word 或 WPS 中打开它，另存为 Word 文档（.docx）。"},
    {"is an \\.xlsx workbook, not a Word document \\(\\.docx\\)\\.",
     "是 .xlsx 工作簿，不是 Word 文档（.docx）。"},
    {"is a \\.pptx presentation, not a Word document \\(\\.docx\\)\\.",
     "是 .pptx 演示文稿，不是 Word 文档（.docx）。"},
    {"is an? OpenDocument .*, not a Word document: .*",
     "是 OpenDocument 文件，不是 Word 文档：请在 LibreOffice、WPS 或 Word 中打开它，另存为 Word "
     "文档（.docx）。"},
    {"is an Excel 97-2003 workbook \\(\\.xls\\).*",
     "是 Excel 97-2003 工作簿（.xls）或有密码的工作簿，无法读取：请在 Excel 或 WPS 中另存为 .xlsx "
     "工作簿或 CSV 文件。"},
    {"is damaged: .*", "已损坏，无法读取。"},
    {"is not valid (UTF-8|GBK) text.*", "不是有效的 %1 文本。"},
    {"is neither UTF-8 nor GBK text.*", "既不是 UTF-8 文本，也不是 GBK 文本。"},
    {"starts with the UTF-8 byte order mark but was to be read as GBK.*",
     "以 UTF-8 的字节顺序标记开头，却被指定按 GBK 读取。"},
    {"holds a zero byte in .*", "含有零字节，不是文本表格。"},
    {"(?:holds|has) more than .*", "太大，超出了程序能处理的限度。"},
    {"has no worksheet\\.", "没有工作表。"},
};

// Reasons as ReadFaultPattern cuts them, without their final full stop; order matters here too, so
// the timeout wording with the unread pages comes before the plain one.
constexpr TWording ReadReasons[] = {
    {"it is not a PNG, JPEG, TIFF or PDF file", "它不是 PNG、JPEG、TIFF 或 PDF 文件"},
    {"the file is empty", "文件是空的"},
    {"it is a folder", "它是文件夹"},
    {"it is not a regular file \\(a FIFO, a device or a socket\\)", "它不是普通文件"},
    {"the file is larger than the limit of (.+)", "文件超过了 %1 的上限"},
    {"the (PNG|JPEG|TIFF|PDF) data is damaged.*", "%1 数据已损坏"},
    {"the PDF file is too large", "PDF 文件太大"},
    {"it is protected by a password", "它有密码保护"},
    {"it has no pages", "它没有页面"},
    {"it has (\\d+) pages, more than the limit of (\\d+)", "它有 %1 页，超过了 %2 页的上限"},
    {"the page has no pixels", "这一页没有内容"},
    {"the page is damaged", "这一页已损坏"},
    {"the page cannot be rendered", "这一页无法显示"},
    {"the page is (\\d+) x (\\d+) pixels, more than the limit of .*",
     "这一页有 %1 × %2 像素，超过了上限"},
    {"the page needs more memory than the limit of (.+) allows", "这一页所需的内存超过了 %1 的上限"},
    {"it cannot be read", "无法读取"},
    // The barcode reader, a program of its own for every page.
    {"the barcode reader failed on it \\((?:signal|exit code) .*\\)", "识读程序在这一页上出错退出"},
    {"the barcode reader took too long and was stopped", "识读程序用时太长，已被停止"},
    {"the barcode reader gave no whole answer", "识读程序没有给出完整的结果"},
    {"the barcode reader cannot be heard", "识读程序没有回应"},
    {"the barcode reader \"(.+)\" is not installed beside the program",
     "识读程序“%1”没有安装在本程序旁边，程序可能没有完整安装"},
    {"the reading was stopped", "读取已取消"},
    {"reading the page took longer than the limit of (\\d+) seconds?", "读取这一页的用时超过了 %1 秒的上限"},
    {"reading it took longer than the limit of (\\d+) seconds?; the pages from page (\\d+) on were "
     "not read",
     "读取用时超过了 %1 秒的上限，从第 %2 页起没有读取"},
    {"reading it took longer than the limit of (\\d+) seconds?", "读取用时超过了 %1 秒的上限"},
};

// The errors of a batch's rows and of the windows' steps that are not a
// file's or a scan's.
constexpr TWording Messages[] = {
    {"The field \"(.+)\" holds \"(.*)\", which is none of the values the window offers: (.+), "
     "or empty\\.",
     "字段“%1”的值“%2”不是窗口中可选的值：%3，或留空。"},
    {"The field \"(.+)\" is a single line, but its value holds a line break\\.",
     "字段“%1”只能是一行，它的值中却有换行。"},
    {"The row has (\\d+) cells, more than the header's (\\d+)\\.",
     "这一行有 %1 个单元格，比表头的 %2 列多。"},
    {"\"(.+)\" is already in the output folder and was not replaced\\.",
     "输出文件夹中已有“%1”，没有覆盖它。"},
    {"\"(.+)\" in the output folder is the row's document itself and was not replaced\\.",
     "输出文件夹中的“%1”就是这一行的公文，没有覆盖它。"},
    {"\"(.+)\" in the output folder is the table itself and was not replaced\\.",
     "输出文件夹中的“%1”就是表格本身，没有覆盖它。"},
    {"Cannot make the output folder \"(.+)\": it is not a folder\\.",
     "无法建立输出文件夹“%1”：同名的不是文件夹。"},
    {"Cannot make the output folder \"(.+)\": (.+)\\.", "无法建立输出文件夹“%1”：%2。", 2},
    {"The table names the field \"(.+)\" twice\\.", "表格中有两列都是字段“%1”。"},
    {"The table names the documents' column twice\\.", "表格中有两列都是公文列。"},
};

// Null for any other kind, which makes ClerkFileError give up and leaves the message to the
// caller.
const char* KindWord(std::string_view kind) {
    if (kind == "table") return "表格";
    if (kind == "workbook") return "工作簿";
    if (kind == "document") return "文档";
    return nullptr;
}

// Compiled once a thread: a batch's report words every row on the worker thread.
const QRegularExpression& Compiled(const char* pattern) {
    // Keyed by the pattern's address, not its text: every pattern passed here comes from the
    // constant tables above, so one pointer stands for one pattern for the program's life. Each
    // thread has its own cache, so no lock is needed.
    thread_local QHash<const char*, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end())
        found = compiled.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(
                                             QString::fromUtf8(pattern))));
    return *found;
}

// Example: "Cannot make the output folder "out": Permission denied." skips the "not a folder"
// wording and matches the next one; its group 2 is the SystemReason group, so it is itself
// reworded through SystemReasons.
QString Reworded(std::span<const TWording> wordings, const QString& english) {
    for (const TWording& wording : wordings) {
        const QRegularExpressionMatch match = Compiled(wording.Pattern).match(english);
        if (!match.hasMatch()) continue;
        // In one pass: a file's name may hold "%1" itself.
        const QString clerk = QString::fromUtf8(wording.Clerk);
        // Markers are found in the wording alone and each gap between them is copied over, so text
        // taken from the message is never scanned for markers.
        static const QRegularExpression marker(QStringLiteral("%(\\d)"));
        QString filled;
        qsizetype from = 0;
        for (auto found = marker.globalMatch(clerk); found.hasNext();) {
            const QRegularExpressionMatch place = found.next();
            const int group = place.captured(1).toInt();
            QString part = match.captured(group);
            // A system reason not known there keeps its English, as Reworded gives empty for it.
            if (group == wording.SystemReason)
                if (const QString reason = Reworded(SystemReasons, part); !reason.isEmpty())
                    part = reason;
            filled += clerk.mid(from, place.capturedStart() - from) + part;
            from = place.capturedEnd();
        }
        return filled + clerk.mid(from);
    }
    return {};
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Group 1 is the page, empty when there is none, group 2 the name and group 3 the reason. The lazy
// reason leaves a final full stop outside it, and dots match line breaks, so a reason of several
// lines still matches. Example: "Cannot read page 3 of "a.pdf": it has no pages." gives "3",
// "a.pdf" and "it has no pages".
const QRegularExpression& ReadFaultPattern() {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("Cannot read (?:page (\\d+) of )?\"(.*)\": (.*?)\\.?")),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

} // namespace

QString ClerkSystemReason(const QString& reason) {
    const QString clerk = Reworded(SystemReasons, reason);
    return clerk.isEmpty() ? reason : clerk;
}

// Empty when the kind or the predicate is unknown, so the caller can word the message another way.
QString ClerkFileError(std::string_view kind, std::string_view source, std::string_view predicate) {
    const char* word = KindWord(kind);
    if (!word) return {};
    // An open failure is built here rather than from the table, so its system reason, cut from
    // between the prefix and the final full stop, goes through ClerkSystemReason, and an unknown
    // reason still appears in English.
    constexpr std::string_view opened = "cannot be opened: ";
    const QString clerk =
        predicate.starts_with(opened) && predicate.ends_with('.')
            ? QStringLiteral("无法打开：%1。")
                  .arg(ClerkSystemReason(FromUtf8(
                      predicate.substr(opened.size(), predicate.size() - opened.size() - 1))))
            : Reworded(FilePredicates, FromUtf8(predicate));
    if (clerk.isEmpty()) return {};
    QString named = FromUtf8(source);
    // A quoted source keeps its name between Chinese quotes; at least two characters are needed,
    // so a lone quote is not taken for both ends. Any other source, an empty one included, is used
    // as it stands.
    if (named.size() >= 2 && named.startsWith(u'"') && named.endsWith(u'"'))
        named = QStringLiteral("“%1”").arg(named.mid(1, named.size() - 2));
    else if (named == QStringLiteral("from standard input"))
        named = QStringLiteral("（标准输入）");
    return QString::fromUtf8(word) + named + clerk;
}

QString ClerkReadReason(std::string_view reason) {
    const QString english = FromUtf8(reason);
    const QString clerk = Reworded(ReadReasons, english);
    // Tries the scan reasons, then the system reasons; empty when neither table knows the reason.
    return clerk.isEmpty() ? Reworded(SystemReasons, english) : clerk;
}

// A message the pattern does not fit follows the clerk's prefix unchanged. A reason not known here
// stays in English inside the clerk's sentence, and a page number, when there is one, follows the
// name.
QString ClerkReadFault(const QString& shown, std::string_view message) {
    const QRegularExpressionMatch match = ReadFaultPattern().match(FromUtf8(message));
    if (!match.hasMatch()) return QStringLiteral("无法读取“%1”：%2").arg(shown, FromUtf8(message));
    const QString reason = ClerkReadReason(match.captured(3).toStdString());
    const QString where = match.captured(1).isEmpty()
                              ? QStringLiteral("“%1”").arg(shown)
                              : QStringLiteral("“%1”第 %2 页").arg(shown, match.captured(1));
    return QStringLiteral("无法读取%1：%2。").arg(where, reason.isEmpty() ? match.captured(3) : reason);
}

QString ClerkMessage(std::string_view message) {
    const QString english = FromUtf8(message);
    const QRegularExpressionMatch match = ReadFaultPattern().match(english);
    // A scan's fault is checked first and named by the file name it quotes; then come the batch
    // and window wordings, and a message none of them knows comes back in English.
    if (match.hasMatch()) return ClerkReadFault(match.captured(2), message);
    QString clerk = Reworded(Messages, english);
    if (clerk.isEmpty()) return english;
    // Values the English quotes ("无", "秘密") as Chinese quotes them (“无”、“秘密”).
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    // Straight quotes left in the filled text come from the message's own values. They become
    // Chinese quotes first, so the next replacement can find the list separators between them.
    clerk.replace(quoted, QStringLiteral("“\\1”"));
    return clerk.replace(QStringLiteral("”, “"), QStringLiteral("”、“"));
}
