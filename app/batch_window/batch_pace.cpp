#include "batch_pace.h"

#include <cmath>

namespace {

// Under a second a rate says little.
constexpr qint64 JudgedAfterMs = 1000;

QString DurationText(qint64 seconds) {
    if (seconds < 60) return QStringLiteral("%1 秒").arg(seconds);
    if (seconds < 3600) return QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 小时 %2 分").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace

QString BatchPaceText(qsizetype done, qsizetype total, qint64 elapsedMs) {
    QString text = QStringLiteral("已完成 %1 / %2 行").arg(done).arg(total);
    if (done <= 0 || done >= total || elapsedMs < JudgedAfterMs) return text;
    const double perSecond = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs);
    const auto left = static_cast<qint64>(std::ceil(static_cast<double>(total - done) / perSecond));
    // Slow rows (a few a second) keep a decimal, so that 0.4 does not read as 0.
    const QString rate = perSecond < 10 ? QString::number(perSecond, 'f', 1)
                                        : QString::number(std::lround(perSecond));
    return text + QStringLiteral("，每秒 %1 行，约剩 %2").arg(rate, DurationText(left));
}
