#include "CIniFile.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettings, "tervio.settings", QtWarningMsg)

namespace {

// A file changed within this long of its reading may change again unseen: file times
// are kept in ticks of a few milliseconds, so a second change in the same tick, of the
// same size, would leave the same stamp.
constexpr qint64 kUnsureNs = 2'000'000'000;

qint64 Nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A line as text, without its line end (and the file's byte order mark on the first).
QString LineText(const QByteArray &line, bool first)
{
    qsizetype start = first && line.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype end = line.size();
    while (end > start && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return QString::fromUtf8(line.constData() + start, end - start);
}

// A section header "[name]" (after trimming), or a null string for other lines.
QString SectionName(const QString &trimmed)
{
    if (trimmed.size() >= 2 && trimmed.front() == QLatin1Char('[')) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0)
            return trimmed.mid(1, close - 1).trimmed();
    }
    return QString();
}

bool IsComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

QString Unquote(QString value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// The key of a "key = value" line (trimmed text), or a null string.
QString KeyOf(const QString &trimmed)
{
    if (trimmed.isEmpty() || IsComment(trimmed))
        return QString();
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    return eq > 0 ? trimmed.left(eq).trimmed() : QString();
}

// Splits the bytes into lines that keep their own line ends; the last may have none.
QList<QByteArray> SplitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines.append(bytes.mid(start, next - start));
        start = next;
    }
    return lines;
}

} // namespace

namespace settings {

CIniFile::CIniFile(const QString &path) : m_path(path) {}

CIniFile::Stamp CIniFile::StampOf(const QByteArray &path)
{
    Stamp stamp;
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = Nanoseconds(st.st_mtim);
    stamp.changedNs = Nanoseconds(st.st_ctim);
    return stamp;
}

const QList<QByteArray> &CIniFile::Lines() const
{
    if (!m_loaded || m_mayChangeUnseen || StampOf(QFile::encodeName(m_path)) != m_stamp)
        Load();
    return m_lines;
}

void CIniFile::Load() const
{
    m_loaded = true;
    m_lines.clear();
    m_mayChangeUnseen = false;
    const QByteArray path = QFile::encodeName(m_path);
    m_stamp = StampOf(path);
    QString refusal;
    // Never waits: opening a FIFO for reading would block until someone writes to it.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            m_state = FileState::Missing;
            return;
        }
        if (errno == ELOOP)
            refusal = QStringLiteral("is a symbolic link");
        else
            m_state = FileState::Unreadable;
    } else {
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0) {
            m_state = FileState::Unreadable;
        } else if (!S_ISREG(st.st_mode)) {
            refusal = QStringLiteral("is not a regular file");
        } else if (st.st_size > kMaxFileSize) {
            refusal = QStringLiteral("is larger than %1 bytes").arg(kMaxFileSize);
        } else {
            // One byte more than the limit shows a file that grew past it meanwhile.
            QByteArray bytes(kMaxFileSize + 1, Qt::Uninitialized);
            qsizetype done = 0;
            bool failed = false;
            while (done < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    failed = true;
                if (n <= 0)
                    break;
                done += n;
            }
            if (failed) {
                m_state = FileState::Unreadable;
            } else if (done > kMaxFileSize) {
                refusal = QStringLiteral("is larger than %1 bytes").arg(kMaxFileSize);
            } else {
                bytes.truncate(done);
                m_lines = SplitLines(bytes);
                m_state = FileState::Read;
                timespec now {};
                ::clock_gettime(CLOCK_REALTIME, &now);
                m_mayChangeUnseen = Nanoseconds(now) - m_stamp.modifiedNs < kUnsureNs;
            }
        }
        ::close(fd);
    }
    if (!refusal.isEmpty()) {
        m_state = FileState::Refused;
        m_lines.clear();
        if (!m_refusalSaid) {
            m_refusalSaid = true;
            qCWarning(lcSettings).noquote()
                << QStringLiteral("the settings file %1 %2; the defaults are used and the file is left as it is")
                       .arg(m_path, refusal);
        }
    }
}

bool CIniFile::Lookup(const QString &key, QString *value) const
{
    const QList<QByteArray> &lines = Lines();
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = LineText(lines[i], i == 0).trimmed();
        const QString section = SectionName(trimmed);
        if (!section.isNull()) {
            inSection = section.compare(QLatin1String(kSection), Qt::CaseInsensitive) == 0;
            continue;
        }
        const QString lineKey = KeyOf(trimmed);
        if (!inSection || lineKey.isNull() || lineKey.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        *value = Unquote(trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed());
        // An empty value says nothing: the default holds.
        return !value->isEmpty();
    }
    return false;
}

QString CIniFile::ReadString(const QString &key, const QString &defaultValue) const
{
    QString value;
    if (!Lookup(key, &value))
        value = defaultValue;
    return value.left(kMaxValueLength);
}

int CIniFile::ReadInt(const QString &key, int defaultValue) const
{
    QString value;
    if (!Lookup(key, &value))
        return defaultValue;
    long long number = 0;
    for (QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        number = number * 10 + (c.unicode() - '0');
        if (number > INT_MAX)
            return INT_MAX;
    }
    return int(number);
}

void CIniFile::WriteString(const QString &key, const QString &value)
{
    QString clean = value.left(kMaxValueLength);
    for (QChar &c : clean)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            c = QLatin1Char(' ');

    QList<QByteArray> lines = Lines();
    if (m_state == FileState::Unreadable || m_state == FileState::Refused)
        return;
    const QByteArray entry = (key + QLatin1Char('=') + clean).toUtf8();

    // Replace the first occurrence inside our section (keeping that line's own end), or
    // add the key after the section's last line that is not empty, or add the section at
    // the end of the file. Every other line keeps its bytes.
    qsizetype sectionEnd = -1;
    bool inSection = false;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString trimmed = LineText(lines[i], i == 0).trimmed();
        const QString section = SectionName(trimmed);
        if (!section.isNull()) {
            if (inSection)
                break;
            inSection = section.compare(QLatin1String(kSection), Qt::CaseInsensitive) == 0;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed.isEmpty())
            sectionEnd = i + 1;
        const QString lineKey = KeyOf(trimmed);
        if (!lineKey.isNull() && lineKey.compare(key, Qt::CaseInsensitive) == 0) {
            QByteArray &line = lines[i];
            qsizetype end = line.size();
            while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
                --end;
            const QByteArray bom = i == 0 && line.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            line = bom + entry + line.mid(end);
            written = true;
        }
    }
    // A line added after another takes that line's line end, and gives it one if it
    // had none (the file's last line).
    auto insertAfter = [&lines](qsizetype at, const QByteArray &text) {
        QByteArray lineEnd("\n");
        if (at > 0) {
            QByteArray &before = lines[at - 1];
            if (!before.endsWith('\n'))
                before += '\n';
            else if (before.endsWith("\r\n"))
                lineEnd = "\r\n";
        }
        lines.insert(at, text + lineEnd);
        return lineEnd;
    };
    if (!written) {
        if (sectionEnd >= 0) {
            insertAfter(sectionEnd, entry);
        } else {
            insertAfter(lines.size(), QByteArray("[") + kSection + ']');
            insertAfter(lines.size(), entry);
        }
    }

    core::AtomicFile file;
    std::string error;
    if (!file.Create(QFile::encodeName(m_path).toStdString(), error, 0600))
        return;
    for (const QByteArray &line : lines) {
        if (std::fwrite(line.constData(), 1, size_t(line.size()), file.File()) != size_t(line.size()))
            return;
    }
    if (!file.Commit(error))
        return;
    m_lines = lines;
    m_state = FileState::Read;
    m_stamp = StampOf(QFile::encodeName(m_path));
    m_mayChangeUnseen = false;
}

void CIniFile::WriteInt(const QString &key, int value)
{
    WriteString(key, QString::number(value));
}

void CIniFile::RemoveLeftTemporaryFiles() const
{
    const QFileInfo info(m_path);
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    const QDir folder = info.dir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (core::IsTemporaryNameFor(QFile::encodeName(entry).toStdString(), name))
            ::unlink(QFile::encodeName(folder.filePath(entry)).constData());
    }
}

} // namespace settings
