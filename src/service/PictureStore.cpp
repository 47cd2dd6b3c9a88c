/*
 * Keeps pictures in one list per client, oldest first, which makes eviction a matter of removing
 * from the front. Add trims the list after appending, and Find, Remove and Count look only in the
 * list of the client they are given. An id that belongs to another client is therefore answered
 * like one that does not exist.
 */
#include "PictureStore.h"

#include "ServiceToken.h"

namespace service {

PictureStore::PictureStore(int maxPictures, qint64 maxBytes) : m_maxPictures(maxPictures), m_maxBytes(maxBytes) {}

QString PictureStore::Add(const QString &client, const ServicePicture &picture)
{
    QList<Entry> &entries = m_byClient[client];
    const QString id = QString::fromLatin1(RandomHex(16));
    entries.append(Entry{id, picture});
    // The sum is taken anew on each call. With 10 bytes allowed, sizes 4, 5 and 3 make 12, so the
    // 4 goes and 8 remain.
    qint64 bytes = 0;
    for (const Entry &e : entries)
        bytes += e.picture.bytes.size();
    // The newest picture always stays, even when it alone is larger than the allowance.
    while (entries.size() > 1 && (entries.size() > m_maxPictures || bytes > m_maxBytes)) {
        bytes -= entries.first().picture.bytes.size();
        entries.removeFirst();
    }
    return id;
}

std::optional<ServicePicture> PictureStore::Find(const QString &client, const QString &id) const
{
    const auto it = m_byClient.constFind(client);
    if (it == m_byClient.constEnd())
        return std::nullopt;
    for (const Entry &e : *it)
        if (e.id == id)
            return e.picture;
    return std::nullopt;
}

bool PictureStore::Remove(const QString &client, const QString &id)
{
    const auto it = m_byClient.find(client);
    if (it == m_byClient.end())
        return false;
    for (qsizetype i = 0; i < it->size(); ++i) {
        if (it->at(i).id == id) {
            it->removeAt(i);
            // A client's last picture takes its list along, so the hash does not gather empty
            // entries. The iterator is invalid after the erase.
            if (it->isEmpty())
                m_byClient.erase(it);
            return true;
        }
    }
    return false;
}

int PictureStore::Count(const QString &client) const
{
    return int(m_byClient.value(client).size());
}

bool PictureStore::IsPictureId(const QString &text)
{
    if (text.size() != 32)
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

} // namespace service
