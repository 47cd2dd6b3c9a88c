#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace service {

// Short-lived tokens for the preview URLs. An <img> sends no Origin, so the page that
// may see the preview gets a token in its status answer and puts it in the URL; the
// token is good for a few minutes and only for the origin it was issued to ("" for a
// local program with the service token). Service thread.
class PreviewTokens
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit PreviewTokens(std::chrono::seconds lifetime, Clock clock = {});

    QByteArray Issue(const QString &origin);
    // The origin the token was issued to, while it is valid.
    std::optional<QString> OriginOf(const QByteArray &token);
    std::chrono::seconds Lifetime() const { return m_lifetime; }

private:
    void DropExpired();

    struct Entry
    {
        QString origin;
        std::chrono::steady_clock::time_point expiry;
    };
    std::chrono::seconds m_lifetime;
    Clock m_clock;
    QHash<QByteArray, Entry> m_tokens;
};

} // namespace service
