/*
 * Judges raw request header values and reduces them to a form that can be compared. The functions
 * keep no state and do not depend on each other; where one returns text, an empty result means
 * that the value was refused.
 */
#include "RequestChecks.h"

#include <QList>

namespace service {

bool IsLoopbackHost(const QByteArray &host, quint16 port)
{
    // The port must be present and equal: for port 8080, "LOCALHOST:8080" passes, while
    // "localhost" alone does not.
    const QByteArray lower = host.toLower();
    const QByteArray suffix = ':' + QByteArray::number(port);
    return lower == "127.0.0.1" + suffix || lower == "localhost" + suffix || lower == "[::1]" + suffix;
}

QString CanonicalOrigin(const QByteArray &origin)
{
    const QByteArray lower = origin.toLower();
    QByteArray scheme;
    if (lower.startsWith("https://"))
        scheme = "https";
    else if (lower.startsWith("http://"))
        scheme = "http";
    else
        return {};
    const QByteArray rest = lower.mid(scheme.size() + 3);
    // The 6 leaves room for a colon and five port digits after the longest host name.
    if (rest.isEmpty() || rest.size() > 253 + 6)
        return {};

    QByteArray host = rest;
    QByteArray port;
    if (rest.startsWith('[')) {
        const qsizetype close = rest.indexOf(']');
        if (close < 0)
            return {};
        host = rest.left(close + 1);
        const QByteArray after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(':'))
                return {};
            port = after.mid(1);
        }
        for (char c : host.mid(1, host.size() - 2))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':' || c == '.'))
                return {};
    } else {
        const qsizetype colon = rest.indexOf(':');
        if (colon >= 0) {
            host = rest.left(colon);
            port = rest.mid(colon + 1);
        }
        if (host.isEmpty() || host.startsWith('.') || host.endsWith('.') || host.contains(".."))
            return {};
        for (char c : host)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
                return {};
    }
    if (!port.isNull()) {
        if (port.isEmpty() || port.size() > 5)
            return {};
        // Checked before toInt, which would also take a sign, as in "+443".
        for (char c : port)
            if (c < '0' || c > '9')
                return {};
        const int number = port.toInt();
        if (number < 1 || number > 65535)
            return {};
        if ((scheme == "https" && number == 443) || (scheme == "http" && number == 80))
            port.clear();
        else
            port = QByteArray::number(number);
    }
    QByteArray canonical = scheme + "://" + host;
    if (!port.isEmpty())
        canonical += ':' + port;
    return QString::fromLatin1(canonical);
}

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The length of the token is no secret; its content is.
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all positions, so the loop has no early exit. Two empty arrays
    // compare equal; a caller must rule out an empty token itself, as ServiceToken::Matches does.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QByteArray BearerToken(const QByteArray &authorization)
{
    const QByteArray trimmed = authorization.trimmed();
    // The scheme and its space take 7 characters, so 8 is the least that leaves a token. Trimming
    // first makes "Bearer " alone too short.
    if (trimmed.size() < 8 || trimmed.left(7).toLower() != "bearer ")
        return {};
    return trimmed.mid(7).trimmed();
}

bool IsJsonContentType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json";
}

} // namespace service
