#pragma once

#include "ZadidIrur.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

// The "window" the program hands to the camera engine: the engine calls it from its
// own threads to post messages and to present preview frames. Posts become the Posted
// signal and frames are copied into a one-frame mailbox announced by FrameReady, both
// delivered on the thread that owns this object (the UI thread). Frames arriving faster
// than the UI takes them replace each other, so the preview never falls behind.
// It must outlive every device and recognition engine created with Window().
class EngineWindow : public QObject
{
    Q_OBJECT
public:
    explicit EngineWindow(QObject *parent = nullptr);
    ~EngineWindow() override;

    TvWindow *Window() { return &m_window; }

    // The newest frame presented (a null image before the first). UI thread.
    QImage TakeFrame();

signals:
    void Posted(int message, qintptr wparam, const QString &text);
    void FrameReady();

private:
    static void PostThunk(void *host, int message, intptr_t wparam, const char *text);
    static void PresentThunk(void *host, const uint8_t *rgb, int width, int height, int stride);
    void Present(const uint8_t *rgb, int width, int height, int stride);

    TvWindow m_window{};
    std::mutex m_frameMutex;
    QImage m_frame;
    std::atomic<bool> m_framePending{false};
};
