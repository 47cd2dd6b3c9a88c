#pragma once

#include <QByteArray>
#include <QString>

namespace service {

// The token that local programs (requests without an Origin) send as
// "Authorization: Bearer TOKEN". It lives in a file only this user can read; whoever can
// read it is this user. Made once with 32 random bytes from the system's generator and
// kept across starts; a file that is damaged, someone else's or a link is replaced.
class ServiceToken
{
public:
    // Reads the token file at the path or makes a new one. Token() is empty when neither
    // works; then no request without an Origin is served.
    explicit ServiceToken(const QString &path);

    const QByteArray &Token() const { return m_token; }
    // Compares in constant time; an empty token never matches.
    bool Matches(const QByteArray &candidate) const;

private:
    QByteArray m_token;
};

// Hexadecimal text of random bytes from the system's generator.
QByteArray RandomHex(int bytes);

} // namespace service
