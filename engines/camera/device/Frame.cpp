/*
 * Builds shared frames from either JPEG bytes or RGB pixels and turns them into matrices on
 * demand. A JPEG frame keeps its compressed bytes with the denominator to read them at, so each
 * decode starts again from those bytes and nothing is cached. A full decode is simply the scaled
 * decode asked for scale 1.
 */
#include "Frame.h"

#include "core/JpegCodec.h"

#include <opencv2/imgproc.hpp>

bool DecodeJpegFrame(const uint8_t *data, size_t size, int denom, cv::Mat &rgb)
{
    // Decoding into a local matrix leaves the caller's `rgb` as it was when the decode fails.
    cv::Mat out;
    const core::RowTarget target = [&out](int width, int height, size_t &stride) -> uint8_t * {
        // No exception may cross the decoder's frames: a failed allocation fails the decode.
        try {
            out.create(height, width, CV_8UC3);
        } catch (const cv::Exception &) {
            return nullptr;
        }
        stride = out.step;
        return out.data;
    };
    if (!core::DecodeJpegRgbScaled(data, size, denom, kMaxFramePixels, target))
        return false;
    rgb = out;
    return true;
}

bool EncodeJpegFrame(const cv::Mat &pixels, int quality, std::vector<uint8_t> &out)
{
    if (pixels.empty() || pixels.depth() != CV_8U || (pixels.channels() != 3 && pixels.channels() != 1))
        return false;
    core::PixelView view;
    view.pixels = pixels.data;
    view.width = pixels.cols;
    view.height = pixels.rows;
    view.stride = pixels.step;
    view.format = pixels.channels() == 3 ? core::PixelFormat::Rgb888 : core::PixelFormat::Grey8;
    return core::EncodeJpeg(view, core::kDefaultDpi, core::kDefaultDpi, quality, out);
}

std::shared_ptr<const Frame> Frame::FromJpeg(std::shared_ptr<const std::vector<uint8_t>> jpeg, int jpegWidth,
                                             int jpegHeight, int denom, uint64_t contentId)
{
    if (!jpeg || jpeg->empty() || jpegWidth <= 0 || jpegHeight <= 0 || denom < 1)
        return nullptr;
    std::shared_ptr<Frame> frame(new Frame);
    frame->m_jpeg = std::move(jpeg);
    frame->m_denom = denom;
    // Rounds up as the decoder does: a width of 1921 at denominator 2 gives 961.
    frame->m_size = {(jpegWidth + denom - 1) / denom, (jpegHeight + denom - 1) / denom};
    frame->m_contentId = contentId;
    return frame;
}

std::shared_ptr<const Frame> Frame::FromRgb(cv::Mat rgb, uint64_t contentId)
{
    if (rgb.empty() || rgb.type() != CV_8UC3)
        return nullptr;
    std::shared_ptr<Frame> frame(new Frame);
    frame->m_size = {rgb.cols, rgb.rows};
    frame->m_rgb = std::move(rgb);
    frame->m_contentId = contentId;
    return frame;
}

cv::Mat Frame::Decode() const
{
    double scale = 1.0;
    return DecodeAtLeast(1.0, scale);
}

cv::Mat Frame::DecodeAtLeast(double scale, double &actualScale) const
{
    actualScale = 1.0;
    // Decoded pixels come back at full size whatever scale was asked; the matrix shares the
    // frame's memory, so callers must not write to it.
    if (!m_jpeg)
        return m_rgb;
    // The decoder scales by 1/1, 1/2, 1/4 or 1/8 of the stored size; on top of the
    // frame's own denominator take the smallest that still gives `scale`.
    int extra = 1;
    // For scale 0.3 at denominator 1, a half is enough and a quarter (0.25) is not, so `extra`
    // ends at 2. At denominator 8 it stays 1.
    while (extra < 8 && m_denom * extra * 2 <= 8 && 1.0 / double(extra * 2) >= scale)
        extra *= 2;
    cv::Mat rgb;
    if (!DecodeJpegFrame(m_jpeg->data(), m_jpeg->size(), m_denom * extra, rgb))
        return cv::Mat();
    // A stream may change its size without warning; callers rely on the frame's size.
    const cv::Size expected((m_size.width + extra - 1) / extra, (m_size.height + extra - 1) / extra);
    // Rounding up twice equals rounding up once, so the sizes differ only when the stored picture
    // is not the size the frame was made with.
    if (rgb.size() != expected)
        cv::resize(rgb, rgb, expected, 0, 0, cv::INTER_AREA);
    // Taken from the real width because of the rounding: 5 pixels halved give 3, a scale of 0.6.
    actualScale = double(rgb.cols) / double(m_size.width);
    return rgb;
}
