#pragma once

#include "Frame.h"

#include <opencv2/core.hpp>

// The geometry of the preview: which part of the frame is shown (the digital zoom,
// centred), how it is turned (quarter turns clockwise) and where the turned picture sits
// in the preview area (fitted whole, centred). Maps points both ways, so a rectangle
// dragged on the preview becomes a rectangle of the frame. A plain value.
class ViewTransform
{
public:
    ViewTransform(FrameSize frame, int quarterTurns, double zoom, FrameSize area);

    // The zoomed part of the frame, in frame pixels.
    cv::Rect2d Region() const { return m_region; }
    // Where the turned region is drawn in the area.
    cv::Rect Displayed() const { return m_displayed; }
    int QuarterTurns() const { return m_turns; }
    // Size of the region before turning, once scaled for the area.
    cv::Size ScaledRegionSize() const;

    cv::Point2d AreaToFrame(cv::Point2d point) const;
    cv::Point2d FrameToArea(cv::Point2d point) const;
    // Axis-aligned rectangles stay axis-aligned under quarter turns.
    cv::Rect2d AreaRectToFrame(const cv::Rect2d &rect) const;
    cv::Rect2d FrameRectToArea(const cv::Rect2d &rect) const;

    // A normalised point (0..1) of a picture turned by quarter turns clockwise.
    static cv::Point2d Turn(cv::Point2d uv, int quarterTurns);

private:
    int m_turns = 0;
    cv::Rect2d m_region;
    cv::Rect m_displayed;
};
