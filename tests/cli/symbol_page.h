// A symbol as the window makes it, written by the tool itself, enlarged with
// a quiet zone as a printed and scanned page would show it.
#pragma once

#include "cli_runner.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelvanic::test {

inline QImage SymbolOf(const std::vector<std::string>& fieldOptions) {
    QTemporaryDir dir;
    const std::string png = dir.filePath("s.png").toStdString();
    std::vector<std::string> args{"document"};
    args.insert(args.end(), fieldOptions.begin(), fieldOptions.end());
    args.insert(args.end(), {"--output", dir.filePath("d.docx").toStdString(), "--png", png});
    EXPECT_EQ(RunCli(args).ExitCode, 0);
    const QImage symbol(QString::fromStdString(png));
    QImage page(symbol.width() * 3 + 60, symbol.height() * 3 + 60, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QRect(30, 30, symbol.width() * 3, symbol.height() * 3), symbol);
    return page;
}

} // namespace trelvanic::test
