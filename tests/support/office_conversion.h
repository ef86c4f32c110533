// Lays Word documents out as PDF with LibreOffice, all in one start of it:
// starting the office is most of a conversion's time.
#pragma once

#include "run_program.h"

#include <QDir>
#include <QUrl>

namespace trelvanic::test {

// Writes NAME.pdf beside each NAME.docx into `folder`. A private profile in
// `folder`, so that no user setting or running instance interferes.
inline bool ConvertToPdf(const QString& folder, const QStringList& documents, QString& output) {
    return RunProgram("soffice",
                      QStringList{"-env:UserInstallation=" +
                                      QUrl::fromLocalFile(QDir(folder).filePath("profile")).toString(),
                                  "--headless", "--convert-to", "pdf", "--outdir", folder} +
                          documents,
                      300, output);
}

} // namespace trelvanic::test
