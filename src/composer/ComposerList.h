#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The rules of the PDF composer's page list, apart from its window.
namespace composer {

// Every picture file (by its name: jpg, jpeg, bmp, png, tif, tiff in any letter case)
// in the folder and its subfolders, depth first: a folder's own pictures in name order
// (NaturalLess), then each subfolder's in the order of their names. A folder reached
// again through a link is not walked twice.
QStringList FolderPictures(const QString &folder);

// Names as people read them: runs of digits compare by their value (2 before 10),
// letters without regard to case, every other character by its code. Equal values
// with a different number of leading zeros put the shorter first; names that still
// compare equal (they differ only in letter case) fall back to their codes, so the
// order is total.
bool NaturalLess(const QString &a, const QString &b);

// Appends the path, cleaned of "." and ".." parts and doubled slashes, unless the list
// holds that path already. Letter case counts: on this system a.jpg and A.JPG are two
// files. Returns whether it was added.
bool AddListFile(QStringList &list, const QString &path);

// The list sorted by whole path in natural order (NaturalLess), so the folder part
// decides first; descending or ascending. Paths that compare equal keep their
// order; the same path twice is kept once.
QStringList SortedList(const QStringList &list, bool descending);

// Moves the entries at the rows given (any order, each once; rows outside the list
// are left out) one place up (step -1) or down (+1), each block of neighbouring
// selected entries as one, keeping their order; a block at the top (or bottom) stays
// where it is, and so does a block that would run into it. Returns the rows where the
// moved entries are now, in ascending order.
QList<int> MoveRows(QStringList &list, const QList<int> &rows, int step);

// Takes the entries at the rows given out of the list and puts them, in their list
// order, before the entry that was at beforeRow (the end for count or more). Returns
// their new rows, in ascending order.
QList<int> MoveRowsBefore(QStringList &list, const QList<int> &rows, int beforeRow);

// Where the preview shows a picture of the given size: as large as fits the client
// area, keeping its proportions, centred (small pictures are enlarged too).
QRect PreviewFit(QSize client, QSize picture);

} // namespace composer
