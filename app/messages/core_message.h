// The core's messages, written in English for the command line and scripts,
// in the clerk's words for the windows: a file error by its parts, a scan's
// "Cannot read ..." by its reason. What is not known here is left as it came.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Why the system could not open or write a file ("No such file or
// directory"): "文件不存在"; one not known here as it came.
QString ClerkSystemReason(const QString& reason);

// A file error ("The document "a.docx" is empty.") from its kind ("table",
// "workbook", "document"), its source ("\"a.docx\"", "from standard input" or
// none) and its predicate ("is empty."): "文档“a.docx”是空文件。". Empty when
// the predicate is none the windows know.
QString ClerkFileError(std::string_view kind, std::string_view source, std::string_view predicate);

// Why a scan could not be read, from the reason of "Cannot read "name":
// reason." ("it is not a PNG, JPEG, TIFF or PDF file"): "它不是 PNG、JPEG、TIFF
// 或 PDF 文件". Empty when the reason is none the windows know.
QString ClerkReadReason(std::string_view reason);

// A scan's error "Cannot read [page N of ]"name": reason." as the reading
// window says it, naming the file by `shown`: "无法读取“shown”：它是文件夹。";
// another message follows "无法读取“shown”：" as it came.
QString ClerkReadFault(const QString& shown, std::string_view message);

// Any message: a scan's error as ClerkReadFault with its own name, a batch
// row's errors and the like in the clerk's words, others as they came.
QString ClerkMessage(std::string_view message);
