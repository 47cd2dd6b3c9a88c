#pragma once

#include <QIcon>
#include <QString>

// Icons and type names of files, judged by the file name alone (never by reading the
// file), one lookup per extension and one icon per type, from the desktop's icon theme
// with a generic file icon when the theme has none. UI thread.
namespace explorer {

QIcon IconForFileName(const QString &name);
// The type's description, e.g. "JPEG image"; "" for an unknown extension.
QString TypeNameForFileName(const QString &name);
// The icon of a folder.
QIcon FolderIcon();

} // namespace explorer
