/*
 * Starts tervio-cli from the test bin folder, waits for it to end, and hands back its status and
 * both outputs decoded as UTF-8.
 */
#pragma once

#include "common/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// tervio-cli run as a script runs it: its exit status and both outputs.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun RunCli(const QStringList &arguments, int timeoutMs = 180000)
{
    QProcess process;
    process.start(testsupport::BinFolder() + QStringLiteral("/tervio-cli"), arguments);
    CliRun run;
    // A run that cannot start or outlasts the timeout keeps -1 and empty outputs.
    if (!process.waitForFinished(timeoutMs))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
