#include "FreedesktopTrash.h"

#include "NativeFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace explorer {

namespace {

// The device of path, or of the nearest folder above it that exists.
bool DeviceOf(QString path, dev_t *device)
{
    for (;;) {
        struct stat st;
        if (stat(Native(path).constData(), &st) == 0) {
            *device = st.st_dev;
            return true;
        }
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return false;
        path = parent;
    }
}

// The top folder of the file system holding folder: the highest folder above it on the
// same device.
QString TopFolderOf(const QString &folder, dev_t device)
{
    QString top = folder;
    for (;;) {
        const QString parent = QFileInfo(top).absolutePath();
        struct stat st;
        if (parent == top || stat(Native(parent).constData(), &st) != 0 || st.st_dev != device)
            return top;
        top = parent;
    }
}

// A folder of ours: made when missing (mode 0700), and then a real folder, not a link,
// owned by this user.
bool UsableOwnFolder(const QString &path)
{
    mkdir(Native(path).constData(), 0700);
    struct stat st;
    return lstat(Native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           access(Native(path).constData(), W_OK | X_OK) == 0;
}

bool PrepareTrash(const QString &trash)
{
    return UsableOwnFolder(trash) && UsableOwnFolder(trash + QStringLiteral("/files")) &&
           UsableOwnFolder(trash + QStringLiteral("/info"));
}

// The trash of another file system whose top folder is top, or an empty string.
QString TopFolderTrash(const QString &top)
{
    const QString uid = QString::number(getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st;
    if (lstat(Native(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + uid;
        if (PrepareTrash(mine))
            return mine;
    }
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    if (PrepareTrash(own))
        return own;
    return {};
}

// Claims a name in the trash by creating its info file exclusively; returns the name.
QString ClaimName(const QString &trash, const QString &name, const QByteArray &info, QString *error)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1.%2%3").arg(stem).arg(n).arg(extension);
        if (EntryExists(trash + QStringLiteral("/files/") + candidate))
            continue;
        const QString infoPath = trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        const int fd = open(Native(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = ItemError(infoPath, ErrnoText(errno));
            return {};
        }
        const bool written = write(fd, info.constData(), size_t(info.size())) == info.size() && fsync(fd) == 0;
        close(fd);
        if (!written) {
            *error = ItemError(infoPath, ErrnoText(errno));
            unlink(Native(infoPath).constData());
            return {};
        }
        return candidate;
    }
    *error = QCoreApplication::translate("FreedesktopTrash", "回收站中同名的项目太多");
    return {};
}

} // namespace

QString HomeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data) + QStringLiteral("/Trash");
}

QByteArray TrashInfoText(const QString &path, const QDateTime &deleted)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(path, "/") +
           QByteArrayLiteral("\nDeletionDate=") +
           deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

TrashOutcome MoveToTrash(const QString &givenPath, const TransferHooks &hooks)
{
    TrashOutcome outcome;
    const QString path = QDir::cleanPath(QFileInfo(givenPath).absoluteFilePath());
    const QString name = QFileInfo(path).fileName();
    struct stat st;
    if (name.isEmpty() || lstat(Native(path).constData(), &st) != 0) {
        outcome.error = ItemError(givenPath, ErrnoText(name.isEmpty() ? EINVAL : errno));
        return outcome;
    }
    const QString home = HomeTrashFolder();
    dev_t homeDevice = 0;

    // The trash on the file's own file system, so that trashing is a rename.
    QString trash;
    QString infoPathText = path;
    // A new account may not have the data folder yet; it is made as the desktop would.
    const QString data = QFileInfo(home).absolutePath();
    if (!QFileInfo(data).isDir() && mkdir(Native(data).constData(), 0700) != 0)
        QDir().mkpath(data);
    const bool homeKnown = DeviceOf(home, &homeDevice);
    if (homeKnown && homeDevice == st.st_dev) {
        if (PrepareTrash(home))
            trash = home;
    } else {
        const QString top = TopFolderOf(QFileInfo(path).absolutePath(), st.st_dev);
        trash = TopFolderTrash(top);
        // There the path is kept relative to the top folder, so the trash stays right
        // on a disk mounted somewhere else.
        if (!trash.isEmpty() && top != QStringLiteral("/"))
            infoPathText = path.mid(top.size() + 1);
    }
    bool copyAcross = false;
    if (trash.isEmpty()) {
        if (!PrepareTrash(home)) {
            outcome.error = QCoreApplication::translate("FreedesktopTrash", "“%1”：无法使用回收站").arg(home);
            return outcome;
        }
        trash = home;
        infoPathText = path;
        copyAcross = !homeKnown || homeDevice != st.st_dev;
    }

    const QString trashedName =
        ClaimName(trash, name, TrashInfoText(infoPathText, QDateTime::currentDateTime()), &outcome.error);
    if (trashedName.isEmpty())
        return outcome;
    outcome.trashFolder = trash;
    outcome.trashedPath = trash + QStringLiteral("/files/") + trashedName;
    outcome.infoPath = trash + QStringLiteral("/info/") + trashedName + QStringLiteral(".trashinfo");

    bool moved = false;
    if (!copyAcross) {
        const int renamed = RenameWithoutReplacing(path, outcome.trashedPath);
        moved = renamed == 0;
        if (!moved && renamed != EXDEV)
            outcome.error = ItemError(path, ErrnoText(renamed));
        copyAcross = renamed == EXDEV;
    }
    if (copyAcross && CopyEntry(path, outcome.trashedPath, hooks, &outcome.error)) {
        // The original goes only once the whole copy is in the trash. Should part of it
        // resist removal, the complete copy stays in the trash with its info file.
        if (!RemoveEntry(path, {}, &outcome.error))
            return outcome;
        moved = true;
    }
    if (!moved) {
        // The claimed name is given back; the file stays where it was.
        unlink(Native(outcome.infoPath).constData());
        outcome.trashedPath.clear();
        outcome.infoPath.clear();
        return outcome;
    }
    outcome.ok = true;
    if (hooks.stepDone && !copyAcross)
        hooks.stepDone();
    return outcome;
}

} // namespace explorer
