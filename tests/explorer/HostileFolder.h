#pragma once

#include <QString>
#include <QStringList>

namespace explorertest {

// Fills folder with what users leave in a save folder: a zero-byte file, a PNG whose
// header claims 30000 x 30000 pixels, text named .jpg, a folder named .png, a file no
// one may read, a FIFO, a dangling link, a link loop, a link to a folder, a hidden file
// and one good picture. Returns the names the file list shows, by name.
QStringList MakeHostileFolder(const QString &folder);

} // namespace explorertest
