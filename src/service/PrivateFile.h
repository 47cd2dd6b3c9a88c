#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small files only this user may read: the service's token and its list of origins.
namespace service {

// Replaces the file with the bytes: written to a new file of mode 0600 beside it,
// flushed to disk and renamed over it, so the file is whole or absent and never
// readable by others, even for a moment. False when any step fails (the old file stays).
bool WritePrivateFile(const QString &path, const QByteArray &bytes);

// The content of a regular file of this user's (never through a symbolic link), with
// its mode tightened to 0600 when it was looser; nothing when it is absent, someone
// else's, not a plain file, or larger than maxBytes.
std::optional<QByteArray> ReadPrivateFile(const QString &path, qint64 maxBytes);

} // namespace service
