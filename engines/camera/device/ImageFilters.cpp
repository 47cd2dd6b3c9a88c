#include "ImageFilters.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace imagefilters {

cv::Mat ApplyColourMode(const cv::Mat &rgb, int colourMode)
{
    if (colourMode != kGrey && colourMode != kBlackWhite)
        return rgb;
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    if (colourMode == kGrey)
        return grey;
    // The neighbourhood is large against a letter, small against the light's change.
    int block = std::max(15, std::min(grey.cols, grey.rows) / 24) | 1;
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(3, 3), 0);
    cv::Mat out;
    cv::adaptiveThreshold(smooth, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, block, 12);
    // Inside a dark area wider than the neighbourhood every pixel equals its mean and
    // would come out white, hollowing a black logo or bar; what is far darker than the
    // paper stays black whatever its neighbourhood.
    const int histogramSize = 256;
    const float range[] = {0, 256};
    const float *ranges[] = {range};
    cv::Mat histogram;
    cv::calcHist(&grey, 1, nullptr, cv::Mat(), histogram, 1, &histogramSize, ranges);
    const double wanted = 0.95 * double(grey.total());
    double seen = 0;
    int paper = 255;
    for (int level = 0; level < 256; ++level) {
        seen += histogram.at<float>(level);
        if (seen >= wanted) {
            paper = level;
            break;
        }
    }
    out.setTo(0, smooth < int(paper * 0.25));
    return out;
}

cv::Mat RemoveBackground(const cv::Mat &rgb)
{
    if (rgb.empty() || rgb.type() != CV_8UC3)
        return rgb;
    // Sample the picture on a coarse grid, each cell by its brightest part: inside a
    // cell of paper with print, that is the paper.
    constexpr int kCells = 48;
    const int cellW = std::max(1, rgb.cols / kCells);
    const int cellH = std::max(1, rgb.rows / kCells);
    const int cols = std::max(1, rgb.cols / cellW);
    const int rows = std::max(1, rgb.rows / cellH);
    cv::Mat grid(rows, cols, CV_32FC3);
    cv::Mat gridLuma(rows, cols, CV_32F);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const cv::Rect cell(c * cellW, r * cellH, std::min(cellW, rgb.cols - c * cellW),
                                std::min(cellH, rgb.rows - r * cellH));
            cv::Mat luma;
            cv::cvtColor(rgb(cell), luma, cv::COLOR_RGB2GRAY);
            // The 90th percentile rather than the maximum: a speck of glare is not paper.
            std::vector<uint8_t> values(luma.begin<uint8_t>(), luma.end<uint8_t>());
            const size_t k = values.size() * 9 / 10;
            std::nth_element(values.begin(), values.begin() + long(k), values.end());
            const uint8_t threshold = values[k];
            cv::Mat mask = luma >= threshold;
            const cv::Scalar mean = cv::mean(rgb(cell), mask);
            grid.at<cv::Vec3f>(r, c) = cv::Vec3f(float(mean[0]), float(mean[1]), float(mean[2]));
            gridLuma.at<float>(r, c) = float(threshold);
        }
    }
    // Paper cells: those near the brightest. Cells of a picture or of the desk are left
    // out of the fit, so they keep their colour.
    std::vector<float> lumas(gridLuma.begin<float>(), gridLuma.end<float>());
    std::sort(lumas.begin(), lumas.end());
    const float paperLevel = lumas[lumas.size() * 95 / 100];
    std::vector<cv::Point> paper;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (gridLuma.at<float>(r, c) >= 0.6f * paperLevel)
                paper.emplace_back(c, r);
    cv::Mat light(rows, cols, CV_32FC3);
    if (paper.size() >= 12) {
        // Least squares for a quadratic surface per channel: smooth like light.
        cv::Mat a(int(paper.size()), 6, CV_64F);
        cv::Mat b(int(paper.size()), 3, CV_64F);
        for (size_t i = 0; i < paper.size(); ++i) {
            const double x = (paper[i].x + 0.5) / cols - 0.5;
            const double y = (paper[i].y + 0.5) / rows - 0.5;
            const double terms[6] = {1, x, y, x * x, x * y, y * y};
            for (int t = 0; t < 6; ++t)
                a.at<double>(int(i), t) = terms[t];
            const cv::Vec3f v = grid.at<cv::Vec3f>(paper[i]);
            for (int ch = 0; ch < 3; ++ch)
                b.at<double>(int(i), ch) = v[ch];
        }
        cv::Mat coefficients;
        cv::solve(a, b, coefficients, cv::DECOMP_SVD);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const double x = (c + 0.5) / cols - 0.5;
                const double y = (r + 0.5) / rows - 0.5;
                const double terms[6] = {1, x, y, x * x, x * y, y * y};
                cv::Vec3f v;
                for (int ch = 0; ch < 3; ++ch) {
                    double s = 0;
                    for (int t = 0; t < 6; ++t)
                        s += terms[t] * coefficients.at<double>(t, ch);
                    v[ch] = float(std::clamp(s, 32.0, 255.0));
                }
                light.at<cv::Vec3f>(r, c) = v;
            }
        }
    } else {
        light.setTo(cv::Scalar::all(std::max(32.0f, paperLevel)));
    }
    cv::Mat lightFull;
    cv::resize(light, lightFull, rgb.size(), 0, 0, cv::INTER_LINEAR);

    // Divide the light out; then what is within a few percent of paper becomes white,
    // and the rest is stretched to keep ink and pictures as they were.
    cv::Mat out(rgb.size(), CV_8UC3);
    constexpr float kWhite = 0.88f;
    for (int y = 0; y < rgb.rows; ++y) {
        const cv::Vec3b *src = rgb.ptr<cv::Vec3b>(y);
        const cv::Vec3f *lit = lightFull.ptr<cv::Vec3f>(y);
        cv::Vec3b *dst = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            float n[3];
            bool white = true;
            for (int ch = 0; ch < 3; ++ch) {
                n[ch] = src[x][ch] / lit[x][ch];
                white = white && n[ch] >= kWhite;
            }
            for (int ch = 0; ch < 3; ++ch)
                dst[x][ch] = white ? 255 : cv::saturate_cast<uint8_t>(n[ch] / kWhite * 255.0f);
        }
    }
    return out;
}

cv::Mat Turn(const cv::Mat &picture, int quarterTurns)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0 || picture.empty())
        return picture;
    cv::Mat out;
    cv::rotate(picture, out, turns == 1 ? cv::ROTATE_90_CLOCKWISE
                                        : (turns == 2 ? cv::ROTATE_180 : cv::ROTATE_90_COUNTERCLOCKWISE));
    return out;
}

} // namespace imagefilters
