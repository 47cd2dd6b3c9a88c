/*
 * Draws flat pages with dark bars for text and lays them, turned, on a plain dark desk, so that a
 * test knows the exact size, angle and place of what it looks for. Desk gets its pages from
 * Printed; UnevenLight then changes a finished picture in place.
 */
#include "TestScenes.h"

#include <opencv2/imgproc.hpp>

namespace testscenes {

cv::Mat Printed(const Sheet &sheet)
{
    cv::Mat page(sheet.size, CV_8UC3, sheet.colour);
    const int w = sheet.size.width, h = sheet.size.height;
    if (sheet.marker)
        cv::rectangle(page, cv::Rect(w / 10, h / 12, w / 8, w / 8), cv::Scalar(20, 20, 20), cv::FILLED);
    for (int y = h / 12 + w / 8 + 30; y < h * 9 / 10; y += 34) {
        // One bar in three is short, like a paragraph's end: on a 700 x 990 sheet y = 199 gives
        // 560 pixels and y = 233 gives 350.
        const int length = (y / 34) % 3 == 0 ? w * 5 / 10 : w * 8 / 10;
        cv::rectangle(page, cv::Rect(w / 10, y, length, 9), cv::Scalar(25, 25, 30), cv::FILLED);
    }
    return page;
}

cv::Mat Desk(cv::Size frame, const std::vector<Sheet> &sheets)
{
    cv::Mat desk(frame, CV_8UC3, cv::Scalar(kDeskLevel + 8, kDeskLevel, kDeskLevel - 8));
    for (const Sheet &sheet : sheets) {
        const cv::Mat page = Printed(sheet);
        cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(page.cols / 2.0f, page.rows / 2.0f), sheet.degrees, 1.0);
        // The rotation keeps the page's centre fixed; this shift then moves it to the sheet's
        // centre.
        turn.at<double>(0, 2) += sheet.centre.x - page.cols / 2.0;
        turn.at<double>(1, 2) += sheet.centre.y - page.rows / 2.0;
        // Transparent borders keep the desk around the sheet, and a later sheet covers earlier
        // ones.
        cv::warpAffine(page, desk, turn, frame, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    return desk;
}

void UnevenLight(cv::Mat &rgb, double far)
{
    for (int y = 0; y < rgb.rows; ++y) {
        auto *row = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const double f = 1.0 + (far - 1.0) * x / (rgb.cols - 1);
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uint8_t>(row[x][c] * f);
        }
    }
}

} // namespace testscenes
