/*
 * Turns the service's answers into HTTP/1.1 bytes and gives lookups over a request's parsed
 * headers. Error builds on Json and Json on Bytes, so each of the three yields a response with its
 * content type and body set. Serialize then adds the length and puts the head before the body,
 * while SerializeHead alone serves answers whose body follows in parts. Nothing here touches a
 * socket or keeps state between calls.
 */
#include "HttpMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace service {

// Compares names byte for byte, so the argument must be in lower case already: "Upgrade" would
// match nothing. When a name occurs twice the first value wins.
QByteArray HttpRequest::Header(const QByteArray &lowerCaseName) const
{
    for (const auto &h : headers)
        if (h.first == lowerCaseName)
            return h.second;
    return {};
}

// Tells a header sent with an empty value from one that is absent, which Header answers alike.
bool HttpRequest::HasHeader(const QByteArray &lowerCaseName) const
{
    for (const auto &h : headers)
        if (h.first == lowerCaseName)
            return true;
    return false;
}

// The whole trimmed value must be the word, in any case: " WebSocket " passes, a list of several
// protocols does not.
bool HttpRequest::IsWebSocketUpgrade() const
{
    return method == "GET" && Header("upgrade").trimmed().toLower() == "websocket";
}

// Replaces in place, so a name set twice through here is sent once; "content-type" after
// "Content-Type" changes the value and keeps the first spelling.
void HttpResponse::SetHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::Header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QByteArray HttpResponse::SerializeHead() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Connection: close\r\n";
    // Nothing the service answers belongs in a cache or may be framed or sniffed.
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n\r\n";
    return out;
}

// Works on a copy because it is const; the length set there replaces one the caller gave, so it
// matches the body, 3 for "abc".
QByteArray HttpResponse::Serialize() const
{
    HttpResponse copy = *this;
    // A 204 has no body, and says nothing about its length either.
    if (status != 204)
        copy.SetHeader("Content-Length", QByteArray::number(body.size()));
    return copy.SerializeHead() + (status == 204 ? QByteArray() : body);
}

HttpResponse HttpResponse::Json(int status, const QJsonObject &object)
{
    return Bytes(status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpResponse HttpResponse::Error(int status, const QString &code, const QString &message)
{
    return Json(status, QJsonObject{{QStringLiteral("error"), code}, {QStringLiteral("message"), message}});
}

HttpResponse HttpResponse::Bytes(int status, const QByteArray &contentType, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.SetHeader("Content-Type", contentType);
    r.body = body;
    return r;
}

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // A status without an entry still gives a complete status line, such as "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

} // namespace service
