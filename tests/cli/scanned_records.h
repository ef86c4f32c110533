// trelvanic-cli scan over many pages in one call, as an office scans a pile:
// the records read from each file, in hexadecimal.
#pragma once

#include "cli_runner.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace trelvanic::test {

inline std::map<std::string, std::vector<std::string>> ScannedRecords(
    const std::vector<std::string>& files) {
    std::vector<std::string> args{"scan"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--format", "json"});
    const CliResult scan = RunCli(args);
    // 6: a page without a symbol; 1 would be a page it could not read at all.
    EXPECT_TRUE(scan.ExitCode == 0 || scan.ExitCode == 6) << scan.ExitCode << scan.Err;
    std::map<std::string, std::vector<std::string>> read;
    for (const auto& symbol : QJsonDocument::fromJson(QByteArray::fromStdString(scan.Out)).array())
        read[symbol.toObject()["file"].toString().toStdString()].push_back(
            symbol.toObject()["record_hex"].toString().toStdString());
    return read;
}

} // namespace trelvanic::test
