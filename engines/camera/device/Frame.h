#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Camera pictures larger than this many pixels are refused: no document camera makes
// them and a forged header must not make us allocate gigabytes.
constexpr int64_t kMaxFramePixels = int64_t(64) * 1000 * 1000;

// JPEG frames (MJPEG cameras and videos) through the core codec, as OpenCV matrices.
// Decodes to RGB (CV_8UC3) at 1/denom of the stored size (denom 1, 2, 4 or 8, sizes
// rounded up); a corrupt or hostile frame gives false, never a crash.
bool DecodeJpegFrame(const uint8_t *data, size_t size, int denom, cv::Mat &rgb);
// Encodes RGB (CV_8UC3) or grey (CV_8UC1) pixels.
bool EncodeJpegFrame(const cv::Mat &pixels, int quality, std::vector<uint8_t> &out);

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize &) const = default;
    auto operator<=>(const FrameSize &) const = default;
};

// One camera frame, shared read-only between the capture thread, photographs and the
// recorder once it is published (never written after that).
//
// A frame is either compressed (the JPEG of an MJPEG camera or video, decoded only as
// far as each user needs it) or decoded RGB pixels.
class Frame
{
public:
    static std::shared_ptr<const Frame> FromJpeg(std::shared_ptr<const std::vector<uint8_t>> jpeg, int jpegWidth,
                                                 int jpegHeight, int denom, uint64_t contentId);
    static std::shared_ptr<const Frame> FromRgb(cv::Mat rgb, uint64_t contentId);

    // The frame's size: for a JPEG, its stored size divided by the denominator.
    int Width() const { return m_size.width; }
    int Height() const { return m_size.height; }
    FrameSize Size() const { return m_size; }
    bool IsJpeg() const { return m_jpeg != nullptr; }
    const std::vector<uint8_t> *Jpeg() const { return m_jpeg.get(); }
    // Equal for frames that show the same picture (a still shown again).
    uint64_t ContentId() const { return m_contentId; }

    // The whole frame at its own size; empty when a JPEG does not decode.
    cv::Mat Decode() const;
    // The whole frame at least `scale` times its size (scale <= 1), as cheaply as the
    // frame allows; `actualScale` tells what was delivered.
    cv::Mat DecodeAtLeast(double scale, double &actualScale) const;

private:
    Frame() = default;
    std::shared_ptr<const std::vector<uint8_t>> m_jpeg;
    int m_denom = 1;
    cv::Mat m_rgb;
    FrameSize m_size;
    uint64_t m_contentId = 0;
};

using FramePtr = std::shared_ptr<const Frame>;
