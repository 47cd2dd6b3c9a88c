/*
 * Writes and reads small files through POSIX calls, since the flags and checks needed here belong
 * to the open descriptor. Writing goes to a temporary file first and touches the target only in
 * the final rename; reading checks the opened file before taking its content.
 */
#include "PrivateFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

bool WritePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    // Same directory as the target, because rename replaces a file in one step only within one
    // file system.
    const QByteArray temporary = target + ".new-" + QByteArray::number(qint64(::getpid()));
    // A leftover of a crash under the same number (or anything planted there) goes first;
    // O_EXCL and O_NOFOLLOW then make sure the file written is a new one of ours.
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    // The umask can take bits away from the mode given to open; this sets exactly 0600.
    bool ok = ::fchmod(fd, 0600) == 0;
    // write may take only part: of 100 bytes, 60 go first and the next round starts at offset 60.
    // An interrupted call is repeated.
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    // The descriptor is closed even after a failure, and an error from close counts too, so the
    // rename happens only after every step succeeded.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

std::optional<QByteArray> ReadPrivateFile(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // Checked on the descriptor, not the path, so the answers concern the very file that is read
    // even if the name is replaced meanwhile. A size equal to maxBytes still passes.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() || info.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    if ((info.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    // Cuts off the uninitialized rest when the file became shorter after its size was taken.
    bytes.truncate(got);
    return bytes;
}

} // namespace service
