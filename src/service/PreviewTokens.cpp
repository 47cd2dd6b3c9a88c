/*
 * Issues random tokens bound to an origin and looks the origin up again until the token expires.
 * There is no timer: Issue and OriginOf each drop expired entries first, so what they then find in
 * the hash is still valid. A lookup neither uses up a token nor prolongs it.
 */
#include "PreviewTokens.h"

#include "ServiceToken.h"

namespace service {

namespace {
constexpr int kMaxLiveTokens = 256;
}

// The clock can be passed in, so time can be controlled from outside; by default it is the steady
// one, which changes to the system time do not move.
PreviewTokens::PreviewTokens(std::chrono::seconds lifetime, Clock clock)
    : m_lifetime(lifetime), m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

QByteArray PreviewTokens::Issue(const QString &origin)
{
    DropExpired();
    if (m_tokens.size() >= kMaxLiveTokens) {
        // A page that polls its status keeps asking; the token closest to its end goes.
        auto oldest = m_tokens.begin();
        for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it)
            if (it->expiry < oldest->expiry)
                oldest = it;
        m_tokens.erase(oldest);
    }
    const QByteArray token = RandomHex(16);
    m_tokens.insert(token, Entry{origin, m_clock() + m_lifetime});
    return token;
}

std::optional<QString> PreviewTokens::OriginOf(const QByteArray &token)
{
    DropExpired();
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd())
        return std::nullopt;
    return it->origin;
}

void PreviewTokens::DropExpired()
{
    const auto now = m_clock();
    // A token issued at 100 s for 300 s is gone at exactly 400 s. erase returns the next entry, so
    // the loop advances either way.
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->expiry <= now ? m_tokens.erase(it) : std::next(it);
}

} // namespace service
