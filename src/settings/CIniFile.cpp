#include "CIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <climits>

namespace {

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

enum class FileState { Read, Missing, Unreadable };

// The lines of the file. A file that is not there reads as empty; one that is there but
// cannot be opened or read through (no permission, an I/O error) says so, so that a
// write does not replace settings it never saw.
QStringList ReadLines(const QString &path, FileState *state)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *state = QFileInfo::exists(path) ? FileState::Unreadable : FileState::Missing;
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *state = FileState::Unreadable;
        return {};
    }
    *state = FileState::Read;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

namespace settings {

CIniFile::CIniFile(const QString &path) : m_path(path) {}

bool CIniFile::Lookup(const QString &key, QString *value) const
{
    FileState state = FileState::Missing;
    const QStringList lines = ReadLines(m_path, &state);
    bool inSection = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        const QString section = SectionName(trimmed);
        if (!section.isNull()) {
            inSection = section.compare(QLatin1String(kSection), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || trimmed.isEmpty() || IsComment(trimmed))
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        *value = Unquote(trimmed.mid(eq + 1).trimmed());
        return true;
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
    QString clean = value;
    for (QChar &c : clean)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            c = QLatin1Char(' ');

    FileState state = FileState::Missing;
    QStringList lines = ReadLines(m_path, &state);
    if (state == FileState::Unreadable)
        return;
    const QString entry = key + QLatin1Char('=') + clean;

    // Replace the first occurrence inside our section, or add the key at the end of
    // the section, or add the section at the end of the file.
    qsizetype sectionEnd = -1;
    bool inSection = false;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString trimmed = lines[i].trimmed();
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
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq > 0 && !IsComment(trimmed) && trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        if (sectionEnd >= 0) {
            lines.insert(sectionEnd, entry);
        } else {
            lines.append(QLatin1Char('[') + QLatin1String(kSection) + QLatin1Char(']'));
            lines.append(entry);
        }
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    file.write("\n");
    file.commit();
}

void CIniFile::WriteInt(const QString &key, int value)
{
    WriteString(key, QString::number(value));
}

} // namespace settings
