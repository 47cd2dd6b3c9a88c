#pragma once

#include "ServiceLimits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace service {

class HttpConnection;
class ServiceCamera;

// Hands the camera's preview to the service's viewers: each frame arrives once as a
// JPEG and is wrapped once as a part of the multipart stream; every stream and every
// single-frame request gets those same bytes. A viewer that has not yet taken what it
// was sent is skipped, and gets the newest frame as soon as it has, so a slow viewer
// never holds up the others, and what waits for it is at most one frame. Asks the
// camera for frames only while someone watches. Service thread.
class PreviewHub : public QObject
{
    Q_OBJECT
public:
    PreviewHub(ServiceCamera *camera, const ServiceLimits &limits, QObject *parent = nullptr);

    // False when the streams are at their limit (the caller answers busy).
    bool CanStream() const { return m_streams.size() < m_limits.maxPreviewStreams; }
    // Turns the connection into a stream of frames until its client goes.
    void AddStream(HttpConnection *connection);
    // Answers with the newest frame; waits for one when the camera has not sent one lately.
    void AddSingleFrame(HttpConnection *connection);
    int StreamCount() const { return int(m_streams.size()); }

    static constexpr const char *kBoundary = "tervioframe";

private:
    struct Stream
    {
        QPointer<HttpConnection> connection;
        quint64 sentSerial = 0;
    };

    void OnFrame(const QByteArray &jpeg);
    void Send(Stream &stream);
    void OnDrained(HttpConnection *connection);
    void OnClosed(HttpConnection *connection);
    void UpdateWanted();

    ServiceCamera *m_camera;
    ServiceLimits m_limits;
    QList<Stream> m_streams;
    QList<QPointer<HttpConnection>> m_waitingForFrame;
    QByteArray m_frame;      // the newest JPEG
    QByteArray m_framePart;  // the same, as one part of the stream
    quint64 m_serial = 0;
    bool m_frameFresh = false; // a frame came since the camera was last asked for them
    bool m_wanted = false;
    QTimer m_linger;           // keeps frames coming a little after a single-frame request
    QTimer m_frameWait;        // gives up on a single-frame request when no frame comes
};

} // namespace service
