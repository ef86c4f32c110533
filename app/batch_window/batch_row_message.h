// A batch row's message and report in the clerk's words: why a row was not
// written, or what a written row's fields warn of; the report the window
// writes with Chinese column names and statuses.
#pragma once

#include "batch_report.h"
#include "batch_run.h"

#include <QString>

// 已生成, 未生成, 已取消.
QString BatchStatusText(TBatchStatus status);

QString BatchRowMessage(const TBatchRowResult& result);

// The report's wording for the window's report file.
const TBatchReportWording& ClerkBatchReport();
