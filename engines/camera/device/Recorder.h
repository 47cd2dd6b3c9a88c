#pragma once

#include "Frame.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;

// Records the camera's frames into a video file on a thread of its own, while the
// preview goes on. The container follows the file's extension: ".wmv" is ASF with
// WMV2 video, ".avi" is AVI with MJPEG video (any case). Every frame is scaled to fit
// the recording size, centred on black, and stamped with the time it arrived, so the
// file lasts as long as the recording did even when the camera is slower than its
// nominal rate (the frame rate of the file).
//
// The file is written in place and finished by Stop(). When writing fails (a full
// disk) or the file's folder disappears, the recorder stops by itself and finishes what
// it can, so the part written stays playable.
//
// Owned by a device: Offer() is called by its capture thread, Stop() by its owner.
class Recorder
{
public:
    // Null when the extension is unknown or the file cannot be created.
    static std::unique_ptr<Recorder> Start(const std::string &path, FrameSize size, double frameRate);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // The newest frame and how the preview shows it (quarter turns, zoomed region).
    void Offer(FramePtr frame, int quarterTurns, cv::Rect2d region);
    // Finishes the file; waits for the recording thread.
    void Stop();
    // Stopped by itself after a write error or a vanished folder.
    bool Failed() const { return m_failed; }
    int64_t FramesWritten() const { return m_framesWritten; }

private:
    Recorder() = default;
    bool Open(const std::string &path, FrameSize size, double frameRate);
    void Run();
    bool Encode(const Frame &frame, int quarterTurns, cv::Rect2d region, int64_t pts);
    bool Drain();
    void Finish();
    void Close();

    std::string m_path;
    FrameSize m_size;
    int m_frameRate = 15;
    AVFormatContext *m_output = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_picture = nullptr;
    SwsContext *m_sws = nullptr;
    bool m_headerWritten = false;
    bool m_writeFailed = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    FramePtr m_offered;
    int m_offeredTurns = 0;
    cv::Rect2d m_offeredRegion;
    bool m_stopRequested = false;
    std::atomic<bool> m_failed{false};
    std::atomic<int64_t> m_framesWritten{0};
    std::thread m_thread;
};
