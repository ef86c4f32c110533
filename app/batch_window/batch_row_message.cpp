/*
 * Gives a batch row's status and message in the clerk's Chinese wording, both for the window's
 * table and, through ClerkBatchReport, for the CSV report the runner writes.
 */
#include "batch_row_message.h"

#include "exception_message.h"
#include "field_warning_message.h"

#include <QStringList>

QString BatchStatusText(TBatchStatus status) {
    switch (status) {
    case TBatchStatus::Written:
        return QStringLiteral("已生成");
    case TBatchStatus::Failed:
        return QStringLiteral("未生成");
    case TBatchStatus::Cancelled:
        return QStringLiteral("已取消");
    }
    return {};
}

// Cancelled takes precedence over any error. An error is rethrown to read its text, and anything
// not derived from std::exception gets a fixed text. Otherwise the warnings are joined by spaces,
// which is empty when there are none.
QString BatchRowMessage(const TBatchRowResult& result) {
    if (result.Status == TBatchStatus::Cancelled) return QStringLiteral("生成前已取消。");
    if (result.Error) {
        try {
            std::rethrow_exception(result.Error);
        } catch (const std::exception& error) {
            return TExceptionMessage::Of(error);
        } catch (...) {
            return QStringLiteral("未知错误。");
        }
    }
    QStringList warnings;
    for (const TFieldWarning& warning : result.Warnings) warnings << TFieldWarningMessage::Of(warning);
    return warnings.join(QLatin1Char(' '));
}

const TBatchReportWording& ClerkBatchReport() {
    // Built once, on the first call. Static local initialisation is thread-safe, and the runner
    // calls this on its worker thread.
    static const TBatchReportWording wording{
        {"行号", "条码编号", "状态", "文件", "说明"},
        {BatchStatusText(TBatchStatus::Written).toStdString(),
         BatchStatusText(TBatchStatus::Failed).toStdString(),
         BatchStatusText(TBatchStatus::Cancelled).toStdString()},
        [](const TBatchRowResult& result) { return BatchRowMessage(result).toStdString(); }};
    return wording;
}
