// Automatic crop cost: finding a page turned by 10 degrees in a 2592 x 1944 frame (a
// white page on a dark desk, with lines of print) and straightening it, as a
// photograph with automatic crop does. Median of several runs.
// Last line: RESULT autocrop ms=<median>.
#include "DocumentFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

cv::Mat Scene()
{
    cv::Mat desk(1944, 2592, CV_8UC3, cv::Scalar(62, 48, 38));
    cv::Mat page(1700, 1200, CV_8UC3, cv::Scalar(242, 240, 235));
    for (int y = 150; y < 1550; y += 42)
        cv::rectangle(page, cv::Rect(120, y, (y / 42) % 4 == 0 ? 600 : 960, 14), cv::Scalar(30, 30, 30), cv::FILLED);
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(600, 850), 10.0, 1.0);
    turn.at<double>(0, 2) += 1296 - 600;
    turn.at<double>(1, 2) += 972 - 850;
    cv::warpAffine(page, desk, turn, desk.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    return desk;
}

} // namespace

int main()
{
    const cv::Mat frame = Scene();
    std::vector<double> times;
    cv::Size size;
    for (int run = 0; run < 15; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto found = DocumentFinder::Find(frame, 1);
        if (found.empty()) {
            std::printf("autocrop: no page found\n");
            return 1;
        }
        const cv::Mat page = DocumentFinder::Straighten(frame, found[0]);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        size = page.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("page found and straightened: %d x %d (drawn 1200 x 1700)\n", size.width, size.height);
    std::printf("fastest %.1f ms, slowest %.1f ms over %zu runs\n", times.front(), times.back(), times.size());
    std::printf("RESULT autocrop ms=%.1f\n", times[times.size() / 2]);
    return 0;
}
