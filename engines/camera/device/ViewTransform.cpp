/*
 * Works out once, in the constructor, the zoomed part of the frame and the rectangle it fills on
 * screen; the mappings then use just these two and the turn count. Points pass through normalised
 * coordinates, where a quarter turn is a simple swap.
 */
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>

// Turn counts are reduced to 0..3, so -1 becomes 3. A 4000x3000 frame at zoom 2 with one turn in a
// 600x600 area has the region 2000x1500 at (1000, 750), scale 0.3, and is shown as 450x600 at (75,
// 0).
ViewTransform::ViewTransform(FrameSize frame, int quarterTurns, double zoom, FrameSize area)
    : m_turns(((quarterTurns % 4) + 4) % 4)
{
    zoom = std::max(1.0, zoom);
    const double w = frame.width / zoom;
    const double h = frame.height / zoom;
    m_region = cv::Rect2d((frame.width - w) / 2, (frame.height - h) / 2, w, h);
    const double turnedW = (m_turns % 2) ? h : w;
    const double turnedH = (m_turns % 2) ? w : h;
    if (turnedW <= 0 || turnedH <= 0 || area.width <= 0 || area.height <= 0) {
        m_displayed = cv::Rect(0, 0, 0, 0);
        return;
    }
    const double f = std::min(area.width / turnedW, area.height / turnedH);
    const int dw = std::clamp(int(std::lround(turnedW * f)), 1, area.width);
    const int dh = std::clamp(int(std::lround(turnedH * f)), 1, area.height);
    m_displayed = cv::Rect((area.width - dw) / 2, (area.height - dh) / 2, dw, dh);
}

cv::Size ViewTransform::ScaledRegionSize() const
{
    return (m_turns % 2) ? cv::Size(m_displayed.height, m_displayed.width) : m_displayed.size();
}

cv::Point2d ViewTransform::Turn(cv::Point2d uv, int quarterTurns)
{
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    // One clockwise turn takes the top left (0, 0) to the top right (1, 0).
    for (int i = 0; i < quarterTurns; ++i)
        uv = cv::Point2d(1.0 - uv.y, uv.x);
    return uv;
}

cv::Point2d ViewTransform::AreaToFrame(cv::Point2d point) const
{
    if (m_displayed.width <= 0 || m_displayed.height <= 0)
        return m_region.tl();
    const cv::Point2d turned((point.x - m_displayed.x) / m_displayed.width,
                             (point.y - m_displayed.y) / m_displayed.height);
    // Completing the circle undoes the turn; with no turns, the 4 is reduced to 0.
    const cv::Point2d uv = Turn(turned, 4 - m_turns);
    return cv::Point2d(m_region.x + uv.x * m_region.width, m_region.y + uv.y * m_region.height);
}

cv::Point2d ViewTransform::FrameToArea(cv::Point2d point) const
{
    if (m_region.width <= 0 || m_region.height <= 0)
        return cv::Point2d(m_displayed.x, m_displayed.y);
    const cv::Point2d uv((point.x - m_region.x) / m_region.width, (point.y - m_region.y) / m_region.height);
    const cv::Point2d turned = Turn(uv, m_turns);
    return cv::Point2d(m_displayed.x + turned.x * m_displayed.width, m_displayed.y + turned.y * m_displayed.height);
}

// Turning can swap which corner is top left, so the corners are put in order again.
static cv::Rect2d Bounds(cv::Point2d a, cv::Point2d b)
{
    return cv::Rect2d(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

cv::Rect2d ViewTransform::AreaRectToFrame(const cv::Rect2d &rect) const
{
    return Bounds(AreaToFrame(rect.tl()), AreaToFrame(rect.br()));
}

cv::Rect2d ViewTransform::FrameRectToArea(const cv::Rect2d &rect) const
{
    return Bounds(FrameToArea(rect.tl()), FrameToArea(rect.br()));
}
