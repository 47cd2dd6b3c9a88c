#pragma once

#include "ServiceBackends.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace service {

// The photographs the service took for its clients, in memory only, each client's apart:
// a client ("https://origin" or "local") reaches only its own pictures, by an id of 32
// random hexadecimal digits; nothing names a file. Each client holds at most so many
// pictures and bytes; the oldest go first. Service thread.
class PictureStore
{
public:
    PictureStore(int maxPictures, qint64 maxBytes);

    QString Add(const QString &client, const ServicePicture &picture);
    std::optional<ServicePicture> Find(const QString &client, const QString &id) const;
    bool Remove(const QString &client, const QString &id);
    int Count(const QString &client) const;

    // True for text that can be an id at all; anything else is refused before a lookup.
    static bool IsPictureId(const QString &text);

private:
    struct Entry
    {
        QString id;
        ServicePicture picture;
    };
    int m_maxPictures;
    qint64 m_maxBytes;
    QHash<QString, QList<Entry>> m_byClient;
};

} // namespace service
