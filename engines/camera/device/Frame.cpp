#include "Frame.h"

#include "JpegCodec.h"

#include <opencv2/imgproc.hpp>

std::shared_ptr<const Frame> Frame::FromJpeg(std::shared_ptr<const std::vector<uint8_t>> jpeg, int jpegWidth,
                                             int jpegHeight, int denom, uint64_t contentId)
{
    if (!jpeg || jpeg->empty() || jpegWidth <= 0 || jpegHeight <= 0 || denom < 1)
        return nullptr;
    std::shared_ptr<Frame> frame(new Frame);
    frame->m_jpeg = std::move(jpeg);
    frame->m_denom = denom;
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
    if (!m_jpeg)
        return m_rgb;
    // The decoder scales by 1/1, 1/2, 1/4 or 1/8 of the stored size; on top of the
    // frame's own denominator take the smallest that still gives `scale`.
    int extra = 1;
    while (extra < 8 && m_denom * extra * 2 <= 8 && 1.0 / double(extra * 2) >= scale)
        extra *= 2;
    cv::Mat rgb;
    if (!JpegCodec::Decode(m_jpeg->data(), m_jpeg->size(), m_denom * extra, rgb))
        return cv::Mat();
    // A stream may change its size without warning; callers rely on the frame's size.
    const cv::Size expected((m_size.width + extra - 1) / extra, (m_size.height + extra - 1) / extra);
    if (rgb.size() != expected)
        cv::resize(rgb, rgb, expected, 0, 0, cv::INTER_AREA);
    actualScale = double(rgb.cols) / double(m_size.width);
    return rgb;
}
