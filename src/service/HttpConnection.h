#pragma once

#include "HttpMessage.h"
#include "ServiceLimits.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace service {

// One client socket of the web service: reads one request within the limits (head and
// body size, a deadline for the whole request, an idle time between bytes), hands it
// over once with requestReady, and then writes one answer, or the parts of a preview
// stream, and closes. A request that breaks a limit is answered with its JSON error and
// the socket closed; a client that stops reading what it is sent is dropped. The head
// of a request is only peeked at until it is complete, so a WebSocket handshake can be
// handed on untouched (ReleaseSocket). After an answer the socket is half-closed and
// what the client still sends is read and dropped for a moment, so that an answer
// refusing an unread body is not lost to a reset.
//
// Owns its socket; lives on the service's thread and deletes itself once the socket is
// closed (closed is emitted first).
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, const ServiceLimits &limits, QObject *parent = nullptr);
    ~HttpConnection() override;

    // The request, once requestReady has been emitted.
    const HttpRequest &Request() const { return m_request; }

    // Writes the answer and closes the socket once it is sent.
    void Respond(const HttpResponse &response);
    // Starts an answer whose body follows in parts (WriteStreamPart) until the client goes.
    void StartStream(const HttpResponse &head);
    void WriteStreamPart(const QByteArray &bytes);
    // Bytes written but not yet taken by the client.
    qint64 PendingBytes() const;
    bool Streaming() const { return m_state == State::Streaming; }
    bool Open() const { return m_state != State::Closed; }

    // Hands the socket, with the request's head still unread in it, to a new owner and
    // ends this connection. Only while the request is being handled.
    QTcpSocket *ReleaseSocket();

signals:
    void requestReady(service::HttpConnection *connection);
    // Everything written so far has reached the client.
    void drained(service::HttpConnection *connection);
    void closed(service::HttpConnection *connection);

private:
    enum class State { ReadingHead, ReadingBody, Handling, Answering, Streaming, Closed };

    void OnReadyRead();
    void ReadHead();
    void ReadBody();
    void Refuse(int status, const QString &code, const QString &message);
    void OnBytesWritten();
    void Linger();
    void OnDisconnected();

    QTcpSocket *m_socket;
    ServiceLimits m_limits;
    State m_state = State::ReadingHead;
    HttpRequest m_request;
    QTimer m_requestTimer;
    QTimer m_idleTimer;
    QTimer m_writeTimer;
    QTimer m_lingerTimer;
    bool m_lingering = false;
    qint64 m_discarded = 0;
};

} // namespace service
