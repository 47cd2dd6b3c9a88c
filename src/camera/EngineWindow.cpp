#include "EngineWindow.h"

#include <QMetaObject>

#include <cstring>

EngineWindow::EngineWindow(platform::MessageHandle receiver, QObject *parent) : QObject(parent), m_receiver(std::move(receiver))
{
    m_window.host = this;
    m_window.post = &EngineWindow::PostThunk;
    m_window.present = &EngineWindow::PresentThunk;
}

EngineWindow::~EngineWindow() = default;

void EngineWindow::PostThunk(void *host, int message, intptr_t wparam, const char *text)
{
    // The text belongs to the engine: it is copied into the message before returning.
    static_cast<EngineWindow *>(host)->m_receiver.Post(message, wparam, 0,
                                                       text ? QString::fromUtf8(text) : QString());
}

void EngineWindow::PresentThunk(void *host, const uint8_t *rgb, int width, int height, int stride)
{
    static_cast<EngineWindow *>(host)->Present(rgb, width, height, stride);
}

void EngineWindow::Present(const uint8_t *rgb, int width, int height, int stride)
{
    if (!rgb || width <= 0 || height <= 0 || stride < width * 3)
        return;
    {
        std::lock_guard lock(m_frameMutex);
        // Reuse the mailbox's pixels when the UI has let go of them (the frame it showed
        // before the last one comes back here once it shows the next); pixels the UI
        // still holds are never written.
        if (m_frame.width() != width || m_frame.height() != height || m_frame.format() != QImage::Format_RGB888 ||
            !m_frame.isDetached())
            m_frame = QImage(width, height, QImage::Format_RGB888);
        if (m_frame.isNull())
            return;
        uchar *pixels = m_frame.bits();
        const qsizetype line = m_frame.bytesPerLine();
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + y * line, rgb + size_t(y) * size_t(stride), size_t(width) * 3);
        m_fresh = true;
    }
    if (!m_framePending.exchange(true))
        QMetaObject::invokeMethod(this, &EngineWindow::FrameReady, Qt::QueuedConnection);
}

QImage EngineWindow::TakeFrame()
{
    m_framePending = false;
    std::lock_guard lock(m_frameMutex);
    // No copy: the newest frame's pixels are handed over, and the mailbox takes the
    // ones handed over before, which the engine thread writes into only once the UI has
    // let go of them.
    if (m_fresh) {
        m_shown.swap(m_frame);
        m_fresh = false;
    }
    return m_shown;
}
