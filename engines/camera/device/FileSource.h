#pragma once

#include "FrameSource.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class VideoFileReader;

// The camera of a machine without one: a picture, a folder of pictures (each shown for
// a few seconds, in name order, looping) or a video file (looped), named by
// TERVIO_CAMERA_SOURCE.
//
// It starts at its native size (pictures larger than kMaxSide on their long side are
// scaled down to it) and also offers half and quarter of it. In a folder the first
// picture that loads sets the native size; the others are fitted into it on black.
// Camera properties cannot be emulated: every query answers 0, so minimum = maximum.
class FileSource : public FrameSource
{
public:
    static constexpr int kMaxSide = 4096;
    static constexpr double kStillFramesPerSecond = 15.0;

    // Null when the path names nothing usable.
    static std::unique_ptr<FileSource> Open(const std::string &path, double secondsPerPicture = 4.0);
    ~FileSource() override;

    std::vector<FrameSize> Sizes() const override;
    FrameSize CurrentSize() const override;
    bool SetSize(FrameSize size) override;
    bool IsMjpegSupported() const override { return false; }
    bool SetMjpeg(bool) override { return false; }
    double FrameRate() const override;
    bool Start() override;
    void Stop() override;
    ReadResult Read(int timeoutMs) override;
    int GetProperty(int, int) override { return 0; }
    void SetProperty(int, int, bool) override {}

private:
    using Clock = std::chrono::steady_clock;
    FileSource() = default;
    bool ShowPicture(size_t index);
    FramePtr StillFrame();
    ReadResult ReadVideo(int timeoutMs);

    std::vector<std::string> m_pictures; // a single picture or the folder's pictures
    std::vector<bool> m_unreadable;
    double m_secondsPerPicture = 4.0;
    std::unique_ptr<VideoFileReader> m_video;

    FrameSize m_native;
    int m_denom = 1; // the current size is the native size divided by this
    bool m_started = false;
    Clock::time_point m_startTime;
    Clock::time_point m_nextDue;

    // Pictures: the one on show at native size, and at the current size.
    size_t m_shown = SIZE_MAX;
    cv::Mat m_shownNative;
    FramePtr m_shownFrame;
    uint64_t m_contentId = 0;

    // Video: the frame read ahead and the time its pass started.
    FramePtr m_pending;
    double m_pendingSeconds = 0;
    double m_lastSeconds = 0;
    Clock::time_point m_passStart;
};
