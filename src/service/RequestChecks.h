#pragma once

#include <QByteArray>
#include <QString>

// The pure rules by which the web service decides whom it is talking to.
namespace service {

// True when the Host header names this service on the loopback address itself:
// "127.0.0.1:PORT", "localhost:PORT" or "[::1]:PORT" (the name in any letter case).
// Any other name, even one that resolves to 127.0.0.1, is a page that rebound its DNS.
bool IsLoopbackHost(const QByteArray &host, quint16 port);

// The origin in its one canonical spelling ("https://example.org" or
// "https://example.org:8443", scheme and host in lower case, no path, no default port),
// or empty when the text is not one: "null", paths, user names, other schemes, spaces.
// Only http and https pages are served.
QString CanonicalOrigin(const QByteArray &origin);

// Compares without leaking through its time where the first difference lies.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);

// The token of an "Authorization: Bearer TOKEN" header, or empty.
QByteArray BearerToken(const QByteArray &authorization);

// True for "application/json", with or without parameters such as a charset.
bool IsJsonContentType(const QByteArray &contentType);

} // namespace service
