#include "AutoCaptureDetector.h"

#include <opencv2/imgproc.hpp>

namespace {
// A pixel differs clearly when it changes by more than sensor noise does...
constexpr int kPixelThreshold = 24;
// ...and the scene moves when enough of them do.
constexpr double kMotionShare = 0.01;
// Against the last photographed scene, a new document changes much more.
constexpr double kChangeShare = 0.03;
} // namespace

void AutoCaptureDetector::Reset()
{
    m_reference.release();
    m_previous.release();
    m_changed = false;
}

cv::Mat AutoCaptureDetector::Thumbnail(const cv::Mat &rgb)
{
    cv::Mat small;
    if (rgb.empty())
        return small;
    cv::resize(rgb, small, cv::Size(64, 48), 0, 0, cv::INTER_AREA);
    if (small.channels() == 3)
        cv::cvtColor(small, small, cv::COLOR_RGB2GRAY);
    return small;
}

double AutoCaptureDetector::Difference(const cv::Mat &a, const cv::Mat &b)
{
    if (a.empty() || b.empty() || a.size() != b.size() || a.type() != b.type())
        return 1.0;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return double(cv::countNonZero(diff > kPixelThreshold)) / double(diff.total());
}

bool AutoCaptureDetector::Feed(const cv::Mat &thumbnail, double seconds)
{
    if (thumbnail.empty())
        return false;
    if (m_reference.empty()) {
        m_reference = thumbnail.clone();
        m_previous = thumbnail.clone();
        m_changed = false;
        return false;
    }
    if (Difference(thumbnail, m_previous) > kMotionShare) {
        m_lastMotion = seconds;
        m_changed = true;
    }
    m_previous = thumbnail.clone();
    if (!m_changed || seconds - m_lastMotion < kStillSeconds)
        return false;
    m_changed = false;
    if (Difference(thumbnail, m_reference) <= kChangeShare)
        return false; // a hand passed over the page and went away: nothing new
    m_reference = thumbnail.clone();
    return true;
}
