#include "FileTransfer.h"

#include "NativeFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace explorer {

namespace {

bool Fail(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
    return false;
}

bool Going(const TransferHooks &hooks)
{
    return !hooks.keepGoing || hooks.keepGoing();
}

void Done(const TransferHooks &hooks)
{
    if (hooks.stepDone)
        hooks.stepDone();
}

QStringList ChildNames(const QString &folder, QString *error, bool *ok)
{
    QStringList names;
    *ok = false;
    DIR *dir = opendir(Native(folder).constData());
    if (!dir) {
        Fail(error, ItemError(folder, ErrnoText(errno)));
        return names;
    }
    while (dirent *entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.push_back(QFile::decodeName(entry->d_name));
    }
    closedir(dir);
    *ok = true;
    return names;
}

// What a copy made itself, in the order it made it: the only entries its clean-up may
// remove. Whatever else turns up at a target's name meanwhile (another program's file
// or folder, or one it puts into a folder the copy made) is left alone.
struct MadeEntry
{
    QString path;
    bool folder = false;
};
using MadeEntries = std::vector<MadeEntry>;

// Copies a regular file into a new file at target; created tells whether that file was
// made (on failure it is removed again, and only then).
bool CopyFileContent(const QString &source, const QString &target, mode_t mode, const TransferHooks &hooks,
                     QString *error, bool *created)
{
    *created = false;
    const int in = open(Native(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return Fail(error, ItemError(source, ErrnoText(errno)));
    const int out = open(Native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        const int e = errno;
        close(in);
        return Fail(error, ItemError(target, ErrnoText(e)));
    }
    *created = true;
    static constexpr size_t kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        if (!Going(hooks)) {
            ok = false;
            break;
        }
        const ssize_t n = read(in, buffer.data(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = Fail(error, ItemError(source, ErrnoText(errno)));
            break;
        }
        if (n == 0)
            break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = write(out, buffer.constData() + written, size_t(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = Fail(error, ItemError(target, ErrnoText(errno)));
                break;
            }
            written += w;
        }
        if (!ok)
            break;
    }
    close(in);
    if (close(out) != 0 && ok)
        ok = Fail(error, ItemError(target, ErrnoText(errno)));
    if (!ok) {
        unlink(Native(target).constData());
        *created = false;
    }
    return ok;
}

// Removes what a failed or stopped copy made, newest first: files, links and FIFOs it
// made, and the folders it made once they are empty. Folders get their owner's access
// back first, as a copied read-only folder would keep its content.
void RemoveMade(const MadeEntries &made)
{
    for (const MadeEntry &entry : made)
        if (entry.folder)
            chmod(Native(entry.path).constData(), 0700);
    for (auto entry = made.rbegin(); entry != made.rend(); ++entry) {
        if (entry->folder)
            rmdir(Native(entry->path).constData());
        else
            unlink(Native(entry->path).constData());
    }
}

bool CopyTree(const QString &source, const QString &target, const TransferHooks &hooks, QString *error,
              MadeEntries &made)
{
    if (!Going(hooks))
        return false;
    if (hooks.entering)
        hooks.entering(source);
    struct stat st;
    if (lstat(Native(source).constData(), &st) != 0)
        return Fail(error, ItemError(source, ErrnoText(errno)));
    bool ok = true;
    if (S_ISLNK(st.st_mode)) {
        QByteArray link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = readlink(Native(source).constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return Fail(error, ItemError(source, ErrnoText(errno)));
        link.truncate(n);
        if (symlink(link.constData(), Native(target).constData()) != 0)
            return Fail(error, ItemError(target, ErrnoText(errno)));
        made.push_back({target, false});
    } else if (S_ISREG(st.st_mode)) {
        bool created = false;
        ok = CopyFileContent(source, target, st.st_mode, hooks, error, &created);
        if (created && ok)
            made.push_back({target, false});
    } else if (S_ISFIFO(st.st_mode)) {
        if (mkfifo(Native(target).constData(), st.st_mode & 07777) != 0)
            return Fail(error, ItemError(target, ErrnoText(errno)));
        made.push_back({target, false});
    } else if (S_ISDIR(st.st_mode)) {
        // Owner access while filling it; its own mode is set once it is full.
        if (mkdir(Native(target).constData(), 0700) != 0)
            return Fail(error, ItemError(target, ErrnoText(errno)));
        made.push_back({target, true});
        const QStringList names = ChildNames(source, error, &ok);
        for (const QString &name : names) {
            if (!ok)
                break;
            ok = CopyTree(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name, hooks, error, made);
        }
        chmod(Native(target).constData(), st.st_mode & 07777);
    } else {
        return Fail(error, QCoreApplication::translate("FileTransfer", "“%1”：无法复制设备或套接字文件").arg(source));
    }
    if (ok)
        Done(hooks);
    return ok;
}

bool RemoveTree(const QString &path, const TransferHooks &hooks, QString *error)
{
    if (!Going(hooks))
        return false;
    if (hooks.entering)
        hooks.entering(path);
    struct stat st;
    if (lstat(Native(path).constData(), &st) != 0)
        return Fail(error, ItemError(path, ErrnoText(errno)));
    if (S_ISDIR(st.st_mode)) {
        bool ok = true;
        const QStringList names = ChildNames(path, error, &ok);
        for (const QString &name : names) {
            if (!RemoveTree(path + QLatin1Char('/') + name, hooks, error))
                ok = false;
            if (!Going(hooks))
                return false;
        }
        if (!ok)
            return false;
        if (rmdir(Native(path).constData()) != 0)
            return Fail(error, ItemError(path, ErrnoText(errno)));
    } else if (unlink(Native(path).constData()) != 0) {
        return Fail(error, ItemError(path, ErrnoText(errno)));
    }
    Done(hooks);
    return true;
}

int CountTree(const QString &path, int limit)
{
    struct stat st;
    if (lstat(Native(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 1;
    int count = 1;
    bool ok = true;
    QString ignored;
    for (const QString &name : ChildNames(path, &ignored, &ok)) {
        count += CountTree(path + QLatin1Char('/') + name, limit - count);
        if (count >= limit)
            break;
    }
    return count;
}

} // namespace

int CountEntries(const QString &path)
{
    return CountTree(path, 10'000'000);
}

bool EntryExists(const QString &path)
{
    struct stat st;
    return lstat(Native(path).constData(), &st) == 0;
}

bool CopyEntry(const QString &source, const QString &target, const TransferHooks &hooks, QString *error)
{
    if (EntryExists(target))
        return Fail(error, ItemError(target, ErrnoText(EEXIST)));
    MadeEntries made;
    if (CopyTree(source, target, hooks, error, made))
        return true;
    // Nothing half-copied is left behind; what was there before the copy or came from
    // elsewhere meanwhile (the target's name taken since the check) stays.
    RemoveMade(made);
    if (error && error->isEmpty())
        *error = QCoreApplication::translate("FileTransfer", "已取消");
    return false;
}

int RenameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = Native(from), target = Native(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: checked first, then renamed.
    if (EntryExists(to))
        return EEXIST;
    return std::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

bool MoveEntry(const QString &source, const QString &target, const TransferHooks &hooks, QString *error)
{
    const int renamed = RenameWithoutReplacing(source, target);
    if (renamed == 0) {
        Done(hooks);
        return true;
    }
    if (renamed != EXDEV)
        return Fail(error, ItemError(renamed == EEXIST ? target : source, ErrnoText(renamed)));
    // Another file system: the source goes only once the whole copy is there.
    if (!CopyEntry(source, target, hooks, error))
        return false;
    return RemoveTree(source, {}, error);
}

bool RemoveEntry(const QString &path, const TransferHooks &hooks, QString *error)
{
    const bool ok = RemoveTree(path, hooks, error);
    if (!ok && error && error->isEmpty())
        *error = QCoreApplication::translate("FileTransfer", "已取消");
    return ok;
}

QString UniqueNameIn(const QString &folder, const QString &name)
{
    if (!EntryExists(folder + QLatin1Char('/') + name))
        return name;
    // "photo.jpg" -> "photo (2).jpg"; a name with no extension or only a leading dot
    // takes the number at its end.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!EntryExists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
}

bool IsSameOrInside(const QString &path, const QString &folder)
{
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (p == f)
        return true;
    return p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

} // namespace explorer
