// How far a batch is and how long it still takes, as the batch window's
// progress line says it: "已完成 120 / 1000 行，每秒 35 行，约剩 25 秒".
#pragma once

#include <QString>
#include <QtGlobal>

// elapsedMs: since the first row was begun. The rate and the time left are
// left out until there is a row and a moment to judge them by.
QString BatchPaceText(qsizetype done, qsizetype total, qint64 elapsedMs);
