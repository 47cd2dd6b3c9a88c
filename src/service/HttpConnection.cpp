#include "HttpConnection.h"

#include "RequestHead.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace service {

namespace {
constexpr int kLingerMs = 1000;
constexpr qint64 kMaxDiscardedBytes = 1024 * 1024;
} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const ServiceLimits &limits, QObject *parent)
    : QObject(parent), m_socket(socket), m_limits(limits)
{
    m_socket->setParent(this);
    // Qt stops taking bytes from the kernel once this much is buffered, so a client that
    // sends without end fills its own socket, not the program's memory.
    m_socket->setReadBufferSize(m_limits.maxHeaderBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::OnBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::OnDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            OnDisconnected();
    });

    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(m_limits.requestTimeoutMs);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(m_limits.idleTimeoutMs);
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(m_limits.stalledWriteTimeoutMs);
    const auto tooSlow = [this] {
        if (m_state == State::ReadingHead || m_state == State::ReadingBody)
            Refuse(408, QStringLiteral("timeout"), QStringLiteral("The request took too long to arrive."));
    };
    connect(&m_requestTimer, &QTimer::timeout, this, tooSlow);
    connect(&m_idleTimer, &QTimer::timeout, this, tooSlow);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] {
        if (m_socket && m_socket->bytesToWrite() > 0)
            m_socket->abort();
    });
    m_lingerTimer.setSingleShot(true);
    m_lingerTimer.setInterval(kLingerMs);
    connect(&m_lingerTimer, &QTimer::timeout, this, [this] { m_socket->abort(); });
    m_requestTimer.start();
    m_idleTimer.start();
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::OnReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    // Whoever counts or streams to this connection hears of its end, even when the
    // service drops it without waiting for its client.
    if (m_state != State::Closed) {
        m_state = State::Closed;
        emit closed(this);
    }
}

void HttpConnection::OnReadyRead()
{
    if (m_state == State::ReadingHead) {
        m_idleTimer.start();
        ReadHead();
    } else if (m_state == State::ReadingBody) {
        m_idleTimer.start();
        ReadBody();
    } else if (m_lingering) {
        // Read and dropped, so that closing does not reset the connection before the
        // client has read the answer; a client that keeps sending is cut off.
        m_discarded += m_socket->skip(m_socket->bytesAvailable());
        if (m_discarded > kMaxDiscardedBytes)
            m_socket->abort();
    }
    // In every other state the client's further bytes stay unread.
}

void HttpConnection::ReadHead()
{
    const QByteArray received = m_socket->peek(m_limits.maxHeaderBytes);
    RequestHead head = ParseRequestHead(received, m_limits);
    if (head.outcome == RequestHead::Outcome::Incomplete)
        return;
    if (head.outcome == RequestHead::Outcome::Refused) {
        static const char *const codes[] = {"bad-request", "too-large", "headers-too-large", "unsupported"};
        const char *code = head.status == 413 ? codes[1] : head.status == 431 ? codes[2]
                         : head.status >= 500 ? codes[3] : codes[0];
        Refuse(head.status, QString::fromLatin1(code), head.message);
        return;
    }
    m_request = head.request;
    if (m_request.IsWebSocketUpgrade()) {
        // The head stays in the socket for the WebSocket server to read.
        m_state = State::Handling;
        m_requestTimer.stop();
        m_idleTimer.stop();
        emit requestReady(this);
        return;
    }
    m_socket->read(head.headLength);
    m_state = State::ReadingBody;
    ReadBody();
}

void HttpConnection::ReadBody()
{
    const qint64 missing = m_request.contentLength - m_request.body.size();
    if (missing > 0)
        m_request.body += m_socket->read(missing);
    if (m_request.body.size() < m_request.contentLength)
        return;
    m_state = State::Handling;
    m_requestTimer.stop();
    m_idleTimer.stop();
    emit requestReady(this);
}

void HttpConnection::Refuse(int status, const QString &code, const QString &message)
{
    m_requestTimer.stop();
    m_idleTimer.stop();
    Respond(HttpResponse::Error(status, code, message));
}

void HttpConnection::Respond(const HttpResponse &response)
{
    if (m_state == State::Closed || m_state == State::Answering || m_state == State::Streaming)
        return;
    m_state = State::Answering;
    m_socket->setReadBufferSize(m_limits.maxHeaderBytes);
    m_socket->write(response.Serialize());
    m_writeTimer.start();
}

void HttpConnection::Linger()
{
    // Half-close: the client sees the end of the answer, and what it still sends is
    // read and dropped until it closes too, or the linger time ends.
    m_lingering = true;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_discarded += m_socket->skip(m_socket->bytesAvailable());
    m_lingerTimer.start();
}

void HttpConnection::StartStream(const HttpResponse &head)
{
    if (m_state != State::Handling)
        return;
    m_state = State::Streaming;
    m_socket->write(head.SerializeHead());
    m_writeTimer.start();
}

void HttpConnection::WriteStreamPart(const QByteArray &bytes)
{
    if (m_state != State::Streaming)
        return;
    if (!m_writeTimer.isActive())
        m_writeTimer.start();
    m_socket->write(bytes);
}

qint64 HttpConnection::PendingBytes() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

QTcpSocket *HttpConnection::ReleaseSocket()
{
    if (m_state != State::Handling || !m_socket)
        return nullptr;
    QTcpSocket *socket = m_socket;
    socket->disconnect(this);
    m_requestTimer.stop();
    m_idleTimer.stop();
    m_writeTimer.stop();
    m_lingerTimer.stop();
    socket->setParent(nullptr);
    m_socket = nullptr;
    m_state = State::Closed;
    emit closed(this);
    deleteLater();
    return socket;
}

void HttpConnection::OnBytesWritten()
{
    if (m_socket->bytesToWrite() > 0) {
        m_writeTimer.start();
        return;
    }
    m_writeTimer.stop();
    if (m_state == State::Answering && !m_lingering)
        Linger();
    else
        emit drained(this);
}

void HttpConnection::OnDisconnected()
{
    if (m_state == State::Closed)
        return;
    m_state = State::Closed;
    m_requestTimer.stop();
    m_idleTimer.stop();
    m_writeTimer.stop();
    m_lingerTimer.stop();
    emit closed(this);
    deleteLater();
}

} // namespace service
