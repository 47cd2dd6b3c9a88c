#pragma once

#include <QByteArray>
#include <QString>

// How the whole content of a code is shown: in the barcode list and on tervio-cli's
// output lines. A code can hold any bytes (NUL bytes, control characters, binary
// data), and none of them may be lost or cut off. Pure functions; any thread.

// True when the bytes are valid UTF-8 and hold no control character (C0, DEL, C1,
// and the line and paragraph separators), so that they can be shown as they are.
bool IsPlainText(const QByteArray &bytes);

// The content written out on one line: each UTF-8 character as it is, a backslash as
// "\\", every control character and every byte that is not part of valid UTF-8 as
// "\xHH" (one escape per byte). With shortEscapes, tab, line feed and carriage return
// are written "\t", "\n" and "\r" instead.
QString EscapedContent(const QByteArray &bytes, bool shortEscapes);

// What the barcode list shows: plain text as it is, anything else escaped.
QString ShownContent(const QByteArray &bytes);
