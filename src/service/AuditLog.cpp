/*
 * Appends one tab-separated line per Record call: UTC time, origin, action and outcome. The file
 * is opened and closed within the call, and a failure is not reported to the caller.
 */
#include "AuditLog.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {

constexpr qint64 kMaxLogBytes = 1024 * 1024;

// A field of one line: nothing that could break the line or forge another one.
QByteArray Field(const QString &text)
{
    // Cutting before the conversion keeps UTF-8 sequences whole; 200 UTF-16 units become at most
    // 600 bytes.
    QByteArray bytes = text.left(200).toUtf8();
    for (char &c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return bytes.isEmpty() ? QByteArray("-") : bytes;
}

} // namespace

AuditLog::AuditLog(const QString &path) : m_path(path) {}

void AuditLog::Record(const QString &origin, const QString &action, const QString &outcome)
{
    const QByteArray path = QFile::encodeName(m_path);
    struct stat info {};
    // The size is tested before appending, so a line may carry the log past the limit; renaming
    // replaces an earlier .1 file.
    if (::lstat(path.constData(), &info) == 0 && info.st_size > kMaxLogBytes)
        ::rename(path.constData(), (path + ".1").constData());

    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1() + '\t'
                          + Field(origin.isEmpty() ? QStringLiteral("local") : origin) + '\t' + Field(action)
                          + '\t' + Field(outcome) + '\n';
    // Opening fails when the last path component is a symbolic link, and the entry is then
    // dropped.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    qsizetype written = 0;
    // A short write resumes where it stopped; an error other than EINTR ends the loop with the
    // line incomplete.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}

} // namespace service
