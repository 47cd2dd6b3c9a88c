/*
 * Spreads the camera's frames over streams and single-frame requests, and switches the camera's
 * preview on and off by demand. OnFrame stores the newest JPEG under a new serial number and sends
 * it to streams with room; OnDrained catches up the others. UpdateWanted derives the demand from
 * the streams, the waiting requests and the linger timer, so it has to run after a change that may
 * end or begin it.
 */
#include "PreviewHub.h"

#include "HttpConnection.h"
#include "ServiceBackends.h"

namespace service {

namespace {
// Longer than the frame wait on purpose: OnFrame answers waiting requests without calling
// UpdateWanted, so the linger timer must still be running then for its timeout to end the demand.
constexpr int kLingerMs = 5000;
constexpr int kFrameWaitMs = 3000;
}

PreviewHub::PreviewHub(ServiceCamera *camera, const ServiceLimits &limits, QObject *parent)
    : QObject(parent), m_camera(camera), m_limits(limits)
{
    m_linger.setSingleShot(true);
    m_linger.setInterval(kLingerMs);
    connect(&m_linger, &QTimer::timeout, this, &PreviewHub::UpdateWanted);
    m_frameWait.setSingleShot(true);
    m_frameWait.setInterval(kFrameWaitMs);
    connect(&m_frameWait, &QTimer::timeout, this, [this] {
        // The list is emptied before the answers go out, so the UpdateWanted below no longer
        // counts these requests. The pointers are null for clients that left meanwhile.
        for (const auto &connection : std::exchange(m_waitingForFrame, {}))
            if (connection)
                connection->Respond(HttpResponse::Error(503, QStringLiteral("no-frame"),
                                                        QStringLiteral("The camera sends no picture.")));
        UpdateWanted();
    });
    if (m_camera)
        connect(m_camera, &ServiceCamera::previewFrame, this, &PreviewHub::OnFrame);
}

void PreviewHub::AddStream(HttpConnection *connection)
{
    HttpResponse head;
    head.SetHeader("Content-Type", QByteArray("multipart/x-mixed-replace; boundary=") + kBoundary);
    connection->StartStream(head);
    connect(connection, &HttpConnection::drained, this, &PreviewHub::OnDrained);
    connect(connection, &HttpConnection::closed, this, &PreviewHub::OnClosed);
    m_streams.append(Stream{connection, 0});
    // A new viewer gets a fresh frame at once instead of waiting for the next. Serial 0 means
    // nothing sent yet, since OnFrame numbers frames from 1.
    if (!m_framePart.isEmpty() && m_frameFresh)
        Send(m_streams.last());
    UpdateWanted();
}

void PreviewHub::AddSingleFrame(HttpConnection *connection)
{
    // A stored frame counts only while the camera is being asked for more; otherwise it may be
    // old, and the request waits.
    if (!m_frame.isEmpty() && m_frameFresh && m_wanted) {
        connection->Respond(HttpResponse::Bytes(200, "image/jpeg", m_frame));
        m_linger.start();
        return;
    }
    m_waitingForFrame.append(connection);
    // A later request joins the wait already running: one that comes 2 s into it is answered after
    // 1 s more at the latest.
    if (!m_frameWait.isActive())
        m_frameWait.start();
    m_linger.start();
    UpdateWanted();
}

void PreviewHub::OnFrame(const QByteArray &jpeg)
{
    if (jpeg.isEmpty())
        return;
    m_frame = jpeg;
    m_framePart = QByteArray("--") + kBoundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: "
                + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n";
    ++m_serial;
    m_frameFresh = true;
    // A stream with too much pending keeps its old serial. If it was sent frame 7 and skipped 8
    // and 9, draining sends it 9 and 8 is dropped.
    for (Stream &stream : m_streams)
        if (stream.connection && stream.connection->PendingBytes() <= m_limits.maxQueuedStreamBytes)
            Send(stream);
    if (!m_waitingForFrame.isEmpty()) {
        m_frameWait.stop();
        for (const auto &connection : std::exchange(m_waitingForFrame, {}))
            if (connection)
                connection->Respond(HttpResponse::Bytes(200, "image/jpeg", m_frame));
    }
}

void PreviewHub::Send(Stream &stream)
{
    // Stops a drained stream from getting the same frame again, which would otherwise repeat with
    // each drain.
    if (stream.sentSerial == m_serial || !stream.connection)
        return;
    stream.sentSerial = m_serial;
    stream.connection->WriteStreamPart(m_framePart);
}

void PreviewHub::OnDrained(HttpConnection *connection)
{
    for (Stream &stream : m_streams)
        if (stream.connection == connection)
            Send(stream);
}

void PreviewHub::OnClosed(HttpConnection *connection)
{
    m_streams.removeIf([connection](const Stream &s) { return !s.connection || s.connection == connection; });
    UpdateWanted();
}

void PreviewHub::UpdateWanted()
{
    // Requests whose client has gone must not keep the camera running.
    m_waitingForFrame.removeIf([](const QPointer<HttpConnection> &c) { return !c; });
    const bool wanted = !m_streams.isEmpty() || !m_waitingForFrame.isEmpty() || m_linger.isActive();
    // The camera hears of changes only, not of each viewer that comes or goes.
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (!wanted)
        m_frameFresh = false; // the newest frame grows old while nobody asks for more
    if (m_camera)
        m_camera->SetPreviewWanted(wanted);
}

} // namespace service
