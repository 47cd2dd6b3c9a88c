#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Synthetic photographs of a desk with sheets of paper on it, made by the tests.
namespace testscenes {

constexpr int kDeskLevel = 45; // the desk's brightness, dark like wood

struct Sheet {
    cv::Size size{700, 990}; // upright size in pixels
    cv::Point2f centre{800, 600};
    double degrees = 0; // turned anticlockwise as seen
    cv::Scalar colour{242, 240, 235};
    // A dark square near the top-left corner tells which way is up.
    bool marker = true;
};

// A dark desk with the sheets on it; each sheet carries lines of dark "text".
cv::Mat Desk(cv::Size frame, const std::vector<Sheet> &sheets);

// Light falling off from the left edge (factor 1) to the right edge (factor `far`).
void UnevenLight(cv::Mat &rgb, double far);

// The upright sheet as it was printed.
cv::Mat Printed(const Sheet &sheet);

} // namespace testscenes
