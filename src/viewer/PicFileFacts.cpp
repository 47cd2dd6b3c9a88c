#include "PicFileFacts.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>

namespace picfile {

namespace {

QDateTime TimeOf(const struct statx_timestamp &stamp)
{
    return QDateTime::fromMSecsSinceEpoch(int64_t(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000);
}

// The type name of what is not a regular file, from its kind; null for a regular file.
QString KindMimeName(unsigned mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("inode/directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("inode/fifo");
    if (S_ISCHR(mode))
        return QStringLiteral("inode/chardevice");
    if (S_ISBLK(mode))
        return QStringLiteral("inode/blockdevice");
    if (S_ISSOCK(mode))
        return QStringLiteral("inode/socket");
    if (S_ISLNK(mode))
        return QStringLiteral("inode/symlink");
    return {};
}

} // namespace

QString FileSizeText(int64_t bytes)
{
    return QString::asprintf("%.2fMB", static_cast<double>(bytes) / 1048576.0);
}

QString FileTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::asprintf("%d-%d-%d %d:%d:%d", date.year(), date.month(), date.day(), clock.hour(),
                             clock.minute(), clock.second());
}

FileTexts ReadFileTexts(const QString &path)
{
    FileTexts texts;
    texts.name = QFileInfo(path).fileName();
    if (path.isEmpty())
        return texts;
    const QByteArray local = QFile::encodeName(path);
    struct statx info
    {
    };
    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;
    // Looking never opens the file, and a link that leads nowhere is shown as itself.
    if (::statx(AT_FDCWD, local.constData(), 0, kWanted, &info) != 0
        && ::statx(AT_FDCWD, local.constData(), AT_SYMLINK_NOFOLLOW, kWanted, &info) != 0)
        return texts;

    const QMimeDatabase mimes;
    const QString kind = KindMimeName(info.stx_mode);
    // A regular file is named by its file name, as the file list names it: nothing is
    // read from it.
    const QMimeType type = kind.isEmpty() ? mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                                          : mimes.mimeTypeForName(kind);
    texts.typeName = type.isValid() ? type.comment() : QString();
    texts.size = FileSizeText(S_ISREG(info.stx_mode) ? static_cast<int64_t>(info.stx_size) : 0);
    if (info.stx_mask & STATX_MTIME)
        texts.modified = FileTimeText(TimeOf(info.stx_mtime));
    if (info.stx_mask & STATX_BTIME)
        texts.created = FileTimeText(TimeOf(info.stx_btime));
    if (info.stx_mask & STATX_ATIME)
        texts.accessed = FileTimeText(TimeOf(info.stx_atime));
    return texts;
}

} // namespace picfile
