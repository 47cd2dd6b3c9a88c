#pragma once

#include "HttpMessage.h"
#include "ServiceLimits.h"

#include <QByteArray>
#include <QString>

namespace service {

// The outcome of reading the start of a request: more bytes needed, a complete head
// (request line and headers, the body not yet read), or a refusal with the status to
// answer. The reader is strict where leniency lets two parties read one request two
// ways: lines end in CRLF, no folded headers, one Host, one Content-Length of digits
// only, no Transfer-Encoding (every body the service takes has a length).
struct RequestHead
{
    enum class Outcome { Incomplete, Complete, Refused };
    Outcome outcome = Outcome::Incomplete;
    int status = 0;          // when refused
    QString message;         // when refused
    qsizetype headLength = 0; // bytes of the head, CRLF CRLF included, when complete
    HttpRequest request;     // when complete; its body is still empty
};

// Reads the head from the bytes received so far (which may hold part of the body too).
RequestHead ParseRequestHead(const QByteArray &received, const ServiceLimits &limits);

} // namespace service
