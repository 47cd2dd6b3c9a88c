#pragma once

#include <QStringList>

// Runs one command line of tervio-cli (the arguments after the program name) and
// returns the exit status: 0 success, 1 the command failed, 2 a usage error.
int RunCli(const QStringList &arguments);
