// Runs a program to its end within a time, its output kept for the failure
// message: LibreOffice, pdftoppm, pdftotext and the like in end-to-end tests.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace trelvanic::test {

// True when it ended by itself within `seconds` with exit code 0; `output`
// is the command line and what it printed on both channels.
inline bool RunProgram(const QString& program, const QStringList& args, int seconds,
                       QString& output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool done = process.waitForFinished(seconds * 1000);
    if (!done) process.kill();
    output = program + " " + args.join(' ') + ":\n" + QString::fromUtf8(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace trelvanic::test
