/*
 * Gathers, orders and rearranges a list of picture paths, and fits a picture into a preview area.
 * Walking a folder and sorting a list share one natural order, and sorting also sends its result
 * through AddListFile, which drops duplicates. The two move functions turn row numbers into one
 * flag per entry, work on the flags and report where the moved entries ended. No state is kept
 * between calls: the caller owns the list.
 */
#include "composer/ComposerList.h"

#include "imagekit/ImageTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace composer {

namespace {

void Walk(const QString &folder, QStringList &pictures, QSet<QString> &visited)
{
    // The canonical path has links resolved, so a link back to a parent folder gives a path
    // already in visited and the recursion ends. It is empty for a folder that does not exist,
    // which then adds nothing.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return NaturalLess(a.fileName(), b.fileName()); });
    QFileInfoList folders;
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            folders << entry;
        else if (imagekit::ImageTypeOfPath(entry.filePath()) != core::ImageType::None)
            pictures << QDir::cleanPath(entry.filePath());
    }
    for (const QFileInfo &entry : folders)
        Walk(entry.filePath(), pictures, visited);
}

// Folds only A to Z; accented and other letters keep their case and compare by code.
ushort Folded(QChar c)
{
    const ushort u = c.unicode();
    return u >= 'A' && u <= 'Z' ? ushort(u - 'A' + 'a') : u;
}

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// -1, 0 or 1 as a comes before, with or after b in natural order, letter case aside.
int NaturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    int zeros = 0; // which side had more leading zeros in the first tied number
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Digit runs are never converted to integers, so a number of any length cannot
            // overflow. For a7 against a007, leadA is 0 and leadB is 2, the remaining digits tie,
            // and zeros becomes -1.
            const qsizetype startA = i, startB = j;
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            const qsizetype leadA = i - startA, leadB = j - startB;
            const qsizetype digitsA = i, digitsB = j;
            while (i < a.size() && IsDigit(a[i]))
                ++i;
            while (j < b.size() && IsDigit(b[j]))
                ++j;
            // Without leading zeros the longer number is the larger; of two as long,
            // the first differing digit decides.
            const qsizetype lengthA = i - digitsA, lengthB = j - digitsB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (a[digitsA + k] != b[digitsB + k])
                    return a[digitsA + k] < b[digitsB + k] ? -1 : 1;
            }
            // Only the first such difference is kept, and it counts only if the rest ties: a01b1
            // comes before a1b2, because 1 against 2 decides first.
            if (zeros == 0 && leadA != leadB)
                zeros = leadA < leadB ? -1 : 1;
            continue;
        }
        const ushort x = Folded(a[i]), y = Folded(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1; // the one that goes on comes after
    return zeros;
}

} // namespace

bool NaturalLess(const QString &a, const QString &b)
{
    const int order = NaturalCompare(a, b);
    if (order != 0)
        return order < 0;
    return a < b;
}

QStringList FolderPictures(const QString &folder)
{
    QStringList pictures;
    QSet<QString> visited;
    if (!folder.isEmpty())
        Walk(folder, pictures, visited);
    return pictures;
}

bool AddListFile(QStringList &list, const QString &path)
{
    // Cleaning works on the text alone: links are not resolved, so one file reached by two folder
    // names counts as two paths.
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty() || list.contains(cleaned))
        return false;
    list << cleaned;
    return true;
}

QStringList SortedList(const QStringList &list, bool descending)
{
    QStringList sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), NaturalLess);
    if (descending)
        std::reverse(sorted.begin(), sorted.end());
    QStringList result;
    for (const QString &path : sorted)
        AddListFile(result, path);
    return result;
}

namespace {

QList<bool> Marks(qsizetype count, const QList<int> &rows)
{
    // The flags make the order and repetition of rows irrelevant, and the range check keeps a row
    // such as -1 from indexing outside the list.
    QList<bool> marked(count, false);
    for (const int row : rows) {
        if (row >= 0 && row < count)
            marked[row] = true;
    }
    return marked;
}

QList<int> MarkedRows(const QList<bool> &marked)
{
    QList<int> rows;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i])
            rows << int(i);
    }
    return rows;
}

} // namespace

QList<int> MoveRows(QStringList &list, const QList<int> &rows, int step)
{
    QList<bool> marked = Marks(list.size(), rows);
    const qsizetype n = list.size();
    // Only the sign of step counts. Going from the top down lets a block move whole: with rows 1
    // and 2 of A B C D, B swaps with A, then C finds the unmarked A above it and swaps too, giving
    // B C A D.
    if (step < 0) {
        for (qsizetype i = 1; i < n; ++i) {
            if (marked[i] && !marked[i - 1]) {
                list.swapItemsAt(i, i - 1);
                std::swap(marked[i], marked[i - 1]);
            }
        }
    } else if (step > 0) {
        // The mirror image, from the bottom up. With fewer than two entries the signed index
        // starts below zero and nothing moves.
        for (qsizetype i = n - 2; i >= 0; --i) {
            if (marked[i] && !marked[i + 1]) {
                list.swapItemsAt(i, i + 1);
                std::swap(marked[i], marked[i + 1]);
            }
        }
    }
    return MarkedRows(marked);
}

QList<int> MoveRowsBefore(QStringList &list, const QList<int> &rows, int beforeRow)
{
    const QList<bool> marked = Marks(list.size(), rows);
    QStringList moved, kept;
    // Counts the unmarked entries before beforeRow, which makes it a position in kept, not in
    // list. Moving row 0 of A B C D before row 3 gives insertAt 2, the order B C A D and the new
    // row 2.
    int insertAt = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (marked[i]) {
            moved << list[i];
        } else {
            kept << list[i];
            if (i < beforeRow)
                insertAt = int(kept.size());
        }
    }
    if (moved.isEmpty())
        return {};
    QStringList result = kept.mid(0, insertAt);
    result << moved << kept.mid(insertAt);
    list = result;
    QList<int> now;
    for (int i = 0; i < moved.size(); ++i)
        now << insertAt + i;
    return now;
}

QRect PreviewFit(QSize client, QSize picture)
{
    const int cw = client.width(), ch = client.height(), w = picture.width(), h = picture.height();
    if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0)
        return {};
    // The picture is wider in proportion than the client area, so the width is filled. For 800 by
    // 400 in 400 by 300, dh is 200 and top is 50.
    if (float(cw) / float(ch) < float(w) / float(h)) {
        const int dh = int(qint64(h) * cw / w);
        const int top = (ch - dh) / 2;
        return QRect(0, top, cw, (ch + dh) / 2 - top);
    }
    const int dw = int(qint64(w) * ch / h);
    const int left = (cw - dw) / 2;
    return QRect(left, 0, (cw + dw) / 2 - left, ch);
}

} // namespace composer
