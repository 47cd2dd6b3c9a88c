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
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            Walk(entry.filePath(), pictures, visited);
        else if (imagekit::ImageTypeOfPath(entry.filePath()) != core::ImageType::None)
            pictures << QDir::cleanPath(entry.filePath());
    }
}

ushort Folded(QChar c)
{
    const ushort u = c.unicode();
    return u >= 'A' && u <= 'Z' ? ushort(u - 'A' + 'a') : u;
}

bool Less(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const ushort x = Folded(a[i]), y = Folded(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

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
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty() || list.contains(cleaned))
        return false;
    list << cleaned;
    return true;
}

QStringList SortedList(const QStringList &list, bool descending)
{
    QStringList sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), Less);
    if (descending)
        std::reverse(sorted.begin(), sorted.end());
    QStringList result;
    for (const QString &path : sorted)
        AddListFile(result, path);
    return result;
}

QRect PreviewFit(QSize client, QSize picture)
{
    const int cw = client.width(), ch = client.height(), w = picture.width(), h = picture.height();
    if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0)
        return {};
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
