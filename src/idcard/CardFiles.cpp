/*
 * Reads and removes the files a card read leaves under a common path prefix. ReadHead takes a
 * bounded part of one file, DeleteAll unlinks the fixed set of names, and DeleteLeftovers also
 * clears the temporary files belonging to those names.
 */
#include "CardFiles.h"

#include "core/AtomicFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cardfiles {

QString FilePrefix()
{
    return platform::UserTempFolder() + QStringLiteral("idcard");
}

bool ReadHead(const QString &path, qint64 maxBytes, QByteArray *out)
{
    out->clear();
    // A symbolic link as the last path component is refused, and O_NONBLOCK keeps the open from
    // hanging on a FIFO before fstat can reject it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) {
        // With maxBytes 220, a file of 1000 bytes yields 220 and one of 100 yields 100; a short
        // file still counts as success.
        out->resize(static_cast<qsizetype>(std::min<qint64>(maxBytes, st.st_size)));
        qsizetype done = 0;
        while (done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, static_cast<size_t>(out->size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // If the file shrank or a read failed midway, only the bytes actually read remain.
        out->truncate(done);
    }
    ::close(fd);
    return regular;
}

void DeleteAll(const QString &prefix)
{
    for (const char *name : kDeleteOrder)
        ::unlink(QFile::encodeName(prefix + QLatin1String(name)).constData());
}

void DeleteLeftovers(const QString &prefix)
{
    DeleteAll(prefix);
    const QFileInfo info(prefix);
    const QDir folder = info.dir();
    const QString stem = info.fileName();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const char *name : kDeleteOrder) {
        const std::string target = QFile::encodeName(stem + QLatin1String(name)).toStdString();
        for (const QString &entry : entries) {
            if (core::IsTemporaryNameFor(QFile::encodeName(entry).toStdString(), target))
                ::unlink(QFile::encodeName(folder.filePath(entry)).constData());
        }
    }
}

} // namespace cardfiles
