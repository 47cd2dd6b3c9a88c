#pragma once

#include <opencv2/core.hpp>

// Decides when to take a picture by itself: after the scene has changed (a document was
// laid down or turned over) and has then stayed still for a moment. It fires once per
// change; a scene that merely stays as it is never fires again, and a change that comes
// back to the scene last taken does not fire either.
//
// Fed small grey thumbnails (Thumbnail()) with their time, from the capture thread.
class AutoCaptureDetector
{
public:
    static constexpr double kStillSeconds = 1.0;

    // Starts over: the next scene fed is taken as already photographed.
    void Reset();
    // True when a picture should be taken now.
    bool Feed(const cv::Mat &thumbnail, double seconds);

    // The thumbnail a frame is compared by: 64 x 48 grey.
    static cv::Mat Thumbnail(const cv::Mat &rgb);
    // Share of pixels that differ clearly between two thumbnails (0..1).
    static double Difference(const cv::Mat &a, const cv::Mat &b);

private:
    cv::Mat m_reference; // the scene last photographed (or found at the start)
    cv::Mat m_previous;
    double m_lastMotion = 0;
    bool m_changed = false;
};
