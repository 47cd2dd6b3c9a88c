#pragma once

#include "ZadidIrur.h"
#include "platform/MessageTarget.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

// The "window" the program hands to the camera engine: the engine calls it from its
// own threads to post messages and to present preview frames. Posts are passed on to
// the receiver given at construction as program messages (id, wparam, the text copied),
// delivered on the receiver's thread and dropped once it is gone. Frames are copied
// into a one-frame mailbox announced by FrameReady on the thread that owns this object
// (the UI thread); frames arriving faster than the UI takes them replace each other, so
// the preview never falls behind. Taking a frame copies nothing: the UI gets the
// mailbox's pixels, and they are written again only after the UI has dropped them. Owned by the window that creates devices or
// recognition engines with Window(), and must outlive all of them.
class EngineWindow : public QObject
{
    Q_OBJECT
public:
    explicit EngineWindow(platform::MessageHandle receiver, QObject *parent = nullptr);
    ~EngineWindow() override;

    TvWindow *Window() { return &m_window; }

    // The newest frame presented (a null image before the first). UI thread.
    QImage TakeFrame();

signals:
    void FrameReady();

private:
    static void PostThunk(void *host, int message, intptr_t wparam, const char *text);
    static void PresentThunk(void *host, const uint8_t *rgb, int width, int height, int stride);
    void Present(const uint8_t *rgb, int width, int height, int stride);

    const platform::MessageHandle m_receiver;
    TvWindow m_window{};
    std::mutex m_frameMutex;
    QImage m_frame;           // the mailbox the engine thread writes into
    QImage m_shown;           // the frame last handed to the UI
    bool m_fresh = false;     // m_frame holds a frame not yet taken
    std::atomic<bool> m_framePending{false};
};
