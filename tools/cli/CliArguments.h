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

// Why the file at path cannot be read at all, as a short phrase for a "skipped" line
// ("no such file", "a folder, not a picture", "no permission to read it", "the file is
// empty", "not a regular file"), a picture whose header gives a size beyond the decode
// limits ("too large to decode: ..."; judged before any library decodes it), or, for a
// JPEG whose data is damaged or cut short, "the JPEG data is damaged or cut short"; an
// empty string when none of these holds.
QString WhyUnreadable(const QString &path);

// The line every command writes for a file it leaves out:
// "tervio-cli: skipped FILE: REASON", the file name escaped as by EscapeField.
void ReportSkipped(const QString &path, const QString &reason);
