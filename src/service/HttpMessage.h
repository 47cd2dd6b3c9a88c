#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QJsonObject;

namespace service {

// One HTTP/1.1 request as the connection read it. Header names are kept in lower case.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;   // the target before "?", not decoded
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 contentLength = 0;

    // The value of the header, empty when it is absent.
    QByteArray Header(const QByteArray &lowerCaseName) const;
    bool HasHeader(const QByteArray &lowerCaseName) const;
    // True for a GET that asks to become a WebSocket.
    bool IsWebSocketUpgrade() const;
};

// One answer. Serialize adds Content-Length and "Connection: close": every connection
// carries one request (preview streams aside), which keeps each socket's life short and
// its buffers bounded.
struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void SetHeader(const QByteArray &name, const QByteArray &value);
    QByteArray Header(const QByteArray &name) const;
    QByteArray Serialize() const;
    // The status line and headers alone, for answers whose body follows in parts.
    QByteArray SerializeHead() const;

    static HttpResponse Json(int status, const QJsonObject &object);
    // {"error": code, "message": message}
    static HttpResponse Error(int status, const QString &code, const QString &message);
    static HttpResponse Bytes(int status, const QByteArray &contentType, const QByteArray &body);
};

QByteArray ReasonPhrase(int status);

} // namespace service
