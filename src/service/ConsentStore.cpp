/*
 * Decides whether a web origin may use the service, from the administrators' list, the saved list
 * and the answers of this run. Both lists are read once, in the constructor; later changes to the
 * saved list are written back as a whole file. An unknown origin goes through BeginAsking, which
 * marks it, and then Decide, which removes the mark and files the answer. Standing combines all
 * the sets and is what the others rely on.
 */
#include "ConsentStore.h"

#include "PrivateFile.h"
#include "RequestChecks.h"

#include <QFile>

namespace service {

namespace {

// Entries for which CanonicalOrigin gives an empty string are dropped, and duplicates keep their
// first position.
QStringList CanonicalList(const QList<QByteArray> &entries)
{
    QStringList origins;
    for (const QByteArray &entry : entries) {
        const QString origin = CanonicalOrigin(entry.trimmed());
        if (!origin.isEmpty() && !origins.contains(origin))
            origins << origin;
    }
    return origins;
}

} // namespace

ConsentStore::ConsentStore(const QString &savedPath, const QStringList &administratorFiles)
    : m_savedPath(savedPath)
{
    for (const QString &file : administratorFiles)
        for (const QString &origin : ReadAdministratorFile(file))
            m_administrator.insert(origin);
    if (const auto saved = ReadPrivateFile(m_savedPath, 1024 * 1024))
        m_saved = CanonicalList(saved->split('\n'));
}

QStringList ConsentStore::ReadAdministratorFile(const QString &path)
{
    QFile file(path);
    // An unreadable file, or one above 1 MiB, counts as having no origins.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return {};
    bool inSection = false;
    QStringList origins;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other section header switches reading off again, so the key counts only below
            // [Service], in whatever letter case.
            inSection = line.toLower() == "[service]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0 || line.left(equals).trimmed().toLower() != "allowedorigins")
            continue;
        // One pair of surrounding quotes is taken off before the value is split. simplified()
        // folds tabs and repeated spaces into single spaces, so the split leaves no empty entries
        // between origins.
        QByteArray value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        for (const QString &origin : CanonicalList(value.simplified().split(' ')))
            if (!origins.contains(origin))
                origins << origin;
    }
    return origins;
}

OriginStanding ConsentStore::Standing(const QString &origin) const
{
    if (origin.isEmpty())
        return OriginStanding::Refused;
    // The order matters: an allowance from any source wins over a refusal in this run, and both
    // win over a question still open.
    if (m_administrator.contains(origin) || m_saved.contains(origin) || m_allowedOnce.contains(origin))
        return OriginStanding::Allowed;
    if (m_refused.contains(origin))
        return OriginStanding::Refused;
    if (m_asking.contains(origin))
        return OriginStanding::Asking;
    return OriginStanding::Unknown;
}

bool ConsentStore::BeginAsking(const QString &origin)
{
    if (Standing(origin) != OriginStanding::Unknown)
        return false;
    m_asking.insert(origin);
    return true;
}

void ConsentStore::Decide(const QString &origin, OriginDecision decision)
{
    // The mark goes first, whatever the answer; otherwise the origin would stay Asking and could
    // not be asked about again.
    m_asking.remove(origin);
    if (origin.isEmpty())
        return;
    switch (decision) {
    case OriginDecision::AllowOnce:
        m_refused.remove(origin);
        m_allowedOnce.insert(origin);
        break;
    case OriginDecision::AllowAlways:
        // Standing would already let the saved entry win, but a leftover refusal would come back
        // into force once RemoveSaved took that entry away.
        m_refused.remove(origin);
        if (!m_saved.contains(origin)) {
            m_saved << origin;
            Save();
        }
        break;
    case OriginDecision::Refuse:
        m_allowedOnce.remove(origin);
        m_refused.insert(origin);
        break;
    }
}

QStringList ConsentStore::SavedOrigins() const { return m_saved; }

QStringList ConsentStore::AdministratorOrigins() const
{
    QStringList list(m_administrator.begin(), m_administrator.end());
    list.sort();
    return list;
}

void ConsentStore::RemoveSaved(const QString &origin)
{
    if (m_saved.removeAll(origin) > 0)
        Save();
    // An allowance for this run goes too, or the origin would remain Allowed until the program
    // ends. The administrators' list is not touched.
    m_allowedOnce.remove(origin);
}

// Writes the entire list, one origin per line, which is the form the constructor splits on
// newlines.
bool ConsentStore::Save() const
{
    QByteArray bytes;
    for (const QString &origin : m_saved)
        bytes += origin.toLatin1() + '\n';
    return WritePrivateFile(m_savedPath, bytes);
}

} // namespace service
