/*
 * Turns the first bytes of a connection into an HttpRequest, or into a refusal with its status.
 * ParseRequestHead looks for the blank line, checks sizes, then the request line, then each
 * header, and last the rules that concern several headers together. It keeps nothing between
 * calls: after Incomplete, the caller passes the whole buffer again with more bytes. The small
 * predicates above it decide which characters each part may hold.
 */
#include "RequestHead.h"

namespace service {

namespace {

RequestHead Refuse(int status, const QString &message)
{
    RequestHead head;
    head.outcome = RequestHead::Outcome::Refused;
    head.status = status;
    head.message = message;
    return head;
}

bool IsTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool IsToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!IsTokenChar(c))
            return false;
    return true;
}

// Visible ASCII, spaces and tabs, and the bytes of UTF-8 text; no control characters.
bool IsFieldValue(QByteArrayView text)
{
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes would be negative and fall below 0x20; the cast keeps
        // them allowed.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    }
    return true;
}

// A target must begin with a slash, so "*" and full URLs are refused, as are raw spaces and bytes
// outside ASCII.
bool IsTarget(QByteArrayView target)
{
    if (!target.startsWith('/'))
        return false;
    for (char ch : target) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

// Header names whose repetition would let two readers disagree about the request.
bool MustBeSingle(QByteArrayView lowerName)
{
    // The comparison is exact, so the name must already be in lower case.
    return lowerName == "host" || lowerName == "content-length" || lowerName == "origin"
        || lowerName == "authorization" || lowerName == "content-type";
}

} // namespace

RequestHead ParseRequestHead(const QByteArray &received, const ServiceLimits &limits)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        // At the limit without a blank line, a complete head would need at least one more byte and
        // be too long. At 16383 of 16384 bytes it could still fit.
        if (received.size() >= limits.maxHeaderBytes)
            return Refuse(431, QStringLiteral("The request headers are too large."));
        return {};
    }
    if (end + 4 > limits.maxHeaderBytes)
        return Refuse(431, QStringLiteral("The request headers are too large."));

    // The cut drops the last CRLF, so the last line has no CR of its own while the lines before it
    // must end in one.
    const QList<QByteArray> lines = received.left(end).split('\n');
    // The request line is not counted: with the default limit, 64 headers pass and 65 are refused.
    if (lines.size() - 1 > limits.maxHeaderLines)
        return Refuse(431, QStringLiteral("The request has too many headers."));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (!lines[i].endsWith('\r'))
            return Refuse(400, QStringLiteral("Lines must end in CRLF."));

    RequestHead head;
    HttpRequest &request = head.request;

    const QByteArray requestLine = lines.first().chopped(lines.size() > 1 ? 1 : 0);
    // Two spaces in a row yield an empty fourth part, so the count check refuses them.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !IsToken(parts[0]) || !IsTarget(parts[1]))
        return Refuse(400, QStringLiteral("The request line is malformed."));
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
        return Refuse(505, QStringLiteral("Only HTTP/1.1 is spoken here."));
    request.method = parts[0];
    // "/scan?dpi=300" gives the path "/scan" and the query "dpi=300". The path stays as it was
    // sent, with no percent decoding here.
    const qsizetype question = parts[1].indexOf('?');
    request.path = question < 0 ? parts[1] : parts[1].left(question);
    if (question >= 0)
        request.query.setQuery(QString::fromLatin1(parts[1].mid(question + 1)));

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(' ') || line.startsWith('\t'))
            return Refuse(400, QStringLiteral("Folded header lines are not accepted."));
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon, an empty name, and a space before the colon, which is
        // not a token character.
        if (colon <= 0 || !IsToken(QByteArrayView(line).first(colon)))
            return Refuse(400, QStringLiteral("A header line is malformed."));
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!IsFieldValue(value))
            return Refuse(400, QStringLiteral("A header value holds control characters."));
        // Tested before the header is appended, so the second occurrence is the one that fails.
        // Other names may repeat, and each line is kept.
        if (MustBeSingle(name) && request.HasHeader(name))
            return Refuse(400, QStringLiteral("A header that must appear once appears twice."));
        request.headers.append({name, value});
    }

    if (parts[2] == "HTTP/1.1" && !request.HasHeader("host"))
        return Refuse(400, QStringLiteral("The Host header is missing."));
    // Refused whatever its value, even beside a Content-Length, so two ways of finding the body's
    // end cannot compete.
    if (request.HasHeader("transfer-encoding"))
        return Refuse(501, QStringLiteral("Bodies must be sent with a Content-Length."));
    if (request.HasHeader("content-length")) {
        const QByteArray length = request.Header("content-length");
        // Eighteen digits fit into a signed 64-bit number, so the conversion below cannot
        // overflow.
        if (length.isEmpty() || length.size() > 18)
            return Refuse(400, QStringLiteral("The Content-Length is malformed."));
        for (char c : length)
            if (c < '0' || c > '9')
                return Refuse(400, QStringLiteral("The Content-Length is malformed."));
        request.contentLength = length.toLongLong();
        if (request.contentLength > limits.maxBodyBytes)
            return Refuse(413, QStringLiteral("The request body is too large."));
    }

    head.outcome = RequestHead::Outcome::Complete;
    head.headLength = end + 4;
    return head;
}

} // namespace service
