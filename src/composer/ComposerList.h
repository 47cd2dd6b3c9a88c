#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The rules of the PDF composer's page list, apart from its window.
namespace composer {

// Every picture file (by its name: jpg, jpeg, bmp, png, tif, tiff in any letter case)
// in the folder and its subfolders, depth first, in the order the file system lists
// them. A folder reached again through a link is not walked twice.
QStringList FolderPictures(const QString &folder);

// Appends the path, cleaned of "." and ".." parts and doubled slashes, unless the list
// holds that path already. Letter case counts: on this system a.jpg and A.JPG are two
// files. Returns whether it was added.
bool AddListFile(QStringList &list, const QString &path);

// The list sorted by whole path, letters A to Z compared as a to z and every other
// character by its code; descending or ascending. Paths that compare equal keep their
// order; the same path twice is kept once.
QStringList SortedList(const QStringList &list, bool descending);

// Where the preview shows a picture of the given size: as large as fits the client
// area, keeping its proportions, centred (small pictures are enlarged too).
QRect PreviewFit(QSize client, QSize picture);

} // namespace composer
