#pragma once

#include <QStringList>

// Runs one command line of tervio-cli (the arguments after the program name) and
// returns the exit status: 0 success, 1 the command failed, 2 a usage error.
int RunCli(const QStringList &arguments);

// A text made safe for one tab-separated output line: backslash, tab, line breaks and
// other control characters are written as escapes (\\, \t, \n, \r, \xHH).
QString EscapeField(const QString &text);
