#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The command-line conventions every tervio-cli command shares: options with values,
// --help, "--" before operands, and how texts are printed on one output line. Used by
// the program and by its barcode module (libTervioCliBarcode.so).

// "--help" or "-h".
bool IsHelp(const QString &argument);

// Reads a command's arguments: its options with values (those named in valueOptions,
// into values), "--help" and the operands. Returns the exit status when the command is
// done already: 0 after printing usage for --help, 2 after a usage error (with a line on
// standard error).
std::optional<int> ReadArguments(QStringList arguments, const QStringList &valueOptions, const char *usage,
                                 QMap<QString, QString> &values, QStringList &operands);

// A text made safe for one tab-separated output line: backslash, tab, line breaks and
// other control characters are written as escapes (\\, \t, \n, \r, \xHH).
QString EscapeField(const QString &text);
