#pragma once

#include "Frame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Reads the frames of a video file with FFmpeg, in presentation order, starting again
// at the beginning after the end. MJPEG video is handed on compressed (the caller
// decodes only as far as it needs); other codecs are decoded to RGB here.
//
// Only plain files and ordinary video containers are opened: no protocols, playlists or
// references to other files, whatever the file says. Used by one thread at a time.
class VideoFileReader
{
public:
    static std::unique_ptr<VideoFileReader> Open(const std::string &path);
    ~VideoFileReader();
    VideoFileReader(const VideoFileReader &) = delete;
    VideoFileReader &operator=(const VideoFileReader &) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double FrameRate() const { return m_frameRate; }
    bool IsMjpeg() const { return m_passJpeg; }
    // Decoded (non-MJPEG) frames are scaled to this size; the file's size by default.
    void SetOutputSize(FrameSize size) { m_output = size; }

    struct Item {
        std::shared_ptr<const std::vector<uint8_t>> jpeg; // MJPEG: the compressed frame
        cv::Mat rgb;                                      // otherwise: the decoded frame
        double seconds = 0;                               // presentation time within the pass
        bool firstOfPass = false;                         // the file started again here
    };
    // The next frame; false when the file yields no frame at all, even from its start.
    bool Next(Item &item);

private:
    VideoFileReader() = default;
    bool ReceiveDecoded(Item &item);
    bool Rewind();
    double SecondsOf(int64_t timestamp) const;

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    SwsContext *m_sws = nullptr;
    int m_stream = -1;
    int m_width = 0;
    int m_height = 0;
    double m_frameRate = 25.0;
    double m_timeBase = 0;
    int64_t m_startTime = 0;
    bool m_passJpeg = false;
    bool m_draining = false;
    bool m_newPass = true;
    int64_t m_framesThisPass = 0;
    FrameSize m_output;
};
