/*
 * Finds sheets by outlining shapes in a shrunken grey copy of the picture and keeping those that
 * simplify to a well-filled convex quadrilateral. Find runs a brightness search, then an edge
 * search if that gave too few, and both feed Collect, which filters by shape and area. The
 * candidates are scaled back to picture coordinates, put in corner order and stripped of overlaps,
 * largest first. Straighten relies on that corner order to map a quadrilateral onto an upright
 * rectangle.
 */
#include "DocumentFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

cv::Point2f DocumentQuad::Centre() const
{
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

std::array<cv::Point2f, 4> DocumentFinder::OrderCorners(const std::vector<cv::Point2f> &points)
{
    std::array<cv::Point2f, 4> ordered{};
    // Anything but four points gives four corners at (0, 0).
    if (points.size() != 4)
        return ordered;
    cv::Point2f centre(0, 0);
    for (const auto &p : points)
        centre += p * 0.25f;
    // Clockwise on screen (y grows downwards) by angle around the centre...
    std::vector<cv::Point2f> sorted(points.begin(), points.end());
    // For (10,10), (110,10), (110,60), (10,60) the centre is (60,35) and the angles are about
    // -153, -27, 27 and 153 degrees, which is already the clockwise order.
    std::sort(sorted.begin(), sorted.end(), [&](const cv::Point2f &a, const cv::Point2f &b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    // ...starting from the corner nearest the top-left.
    size_t first = 0;
    for (size_t i = 1; i < 4; ++i)
        if (sorted[i].x + sorted[i].y < sorted[first].x + sorted[first].y)
            first = i;
    for (size_t i = 0; i < 4; ++i)
        ordered[i] = sorted[(first + i) % 4];
    return ordered;
}

namespace {

// A convex quadrilateral approximating a contour, if it has one.
bool QuadOf(const std::vector<cv::Point> &contour, std::vector<cv::Point> &quad)
{
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double perimeter = cv::arcLength(hull, true);
    // Loosens the tolerance until four points are left: 15, 25, 40, then 60 pixels on a perimeter
    // of 1000. Once fewer than four remain the search stops, as a looser tolerance would not bring
    // corners back.
    for (double epsilon : {0.015, 0.025, 0.04, 0.06}) {
        cv::approxPolyDP(hull, quad, epsilon * perimeter, true);
        if (quad.size() == 4)
            return cv::isContourConvex(quad);
        if (quad.size() < 4)
            return false;
    }
    return false;
}

// Does the hull of the contour fill its quadrilateral? A blob of clutter may simplify to
// four points without being a sheet.
bool FillsQuad(const std::vector<cv::Point> &contour, const std::vector<cv::Point> &quad)
{
    const double quadArea = cv::contourArea(quad);
    return quadArea > 0 && cv::contourArea(contour) >= 0.85 * quadArea;
}

void Collect(const cv::Mat &mask, double minArea, double maxArea, std::vector<std::vector<cv::Point>> &quads)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    for (const auto &contour : contours) {
        const double area = cv::contourArea(contour);
        // The contour may fill as little as 85% of its quadrilateral, so the first test is looser
        // by that much; the full minimum is applied to the quadrilateral below.
        if (area < minArea * 0.85 || area > maxArea)
            continue;
        std::vector<cv::Point> quad;
        if (QuadOf(contour, quad) && FillsQuad(contour, quad)) {
            const double quadArea = cv::contourArea(quad);
            if (quadArea >= minArea && quadArea <= maxArea)
                quads.push_back(quad);
        }
    }
}

} // namespace

std::vector<DocumentQuad> DocumentFinder::Find(const cv::Mat &picture, int maxCount, double minAreaFraction)
{
    std::vector<DocumentQuad> found;
    if (picture.empty() || maxCount <= 0 || picture.cols < 16 || picture.rows < 16)
        return found;
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_RGB2GRAY);
    else
        grey = picture;
    const double f = std::min(1.0, double(kSearchSide) / std::max(grey.cols, grey.rows));
    cv::Mat small;
    if (f < 1.0)
        cv::resize(grey, small, cv::Size(), f, f, cv::INTER_AREA);
    else
        small = grey.clone();
    cv::GaussianBlur(small, small, cv::Size(5, 5), 0);

    const double imageArea = double(small.cols) * small.rows;
    // At 640 x 480 with the default fraction, a sheet must cover between 15360 and 297984 pixels.
    const double minArea = std::max(0.0, minAreaFraction) * imageArea;
    const double maxArea = 0.97 * imageArea;
    std::vector<std::vector<cv::Point>> quads;

    // A sheet brighter than the desk...
    cv::Mat bright;
    cv::threshold(small, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // Opening removes bright specks and thin bridges that would join the sheet to its
    // surroundings.
    cv::morphologyEx(bright, bright, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    Collect(bright, minArea, maxArea, quads);
    // ...or any sheet whose edge shows. The outline of an edge is a pixel or two off
    // the sheet, so the brightness search is preferred when it finds enough.
    if (int(quads.size()) < maxCount) {
    cv::Mat edges;
    cv::Canny(small, edges, 40, 120);
    // Thickens the edges to close small gaps; a broken outline would enclose no area and fail the
    // area test.
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    Collect(edges, minArea, maxArea, quads);
    }

    // Largest first, so a sheet is taken before the shapes printed on it and the overlap test
    // drops those, not the sheet.
    std::sort(quads.begin(), quads.end(), [](const auto &a, const auto &b) {
        return cv::contourArea(a) > cv::contourArea(b);
    });
    for (const auto &quad : quads) {
        std::vector<cv::Point2f> points;
        // Back to full picture scale. With f = 0.5, (100, 50) becomes (200, 100) and the area
        // grows fourfold.
        for (const cv::Point &p : quad)
            points.emplace_back(float(p.x / f), float(p.y / f));
        DocumentQuad candidate;
        candidate.corners = OrderCorners(points);
        candidate.area = cv::contourArea(quad) / (f * f);
        // The same sheet seen by both searches, or a shape printed on a sheet already taken.
        std::vector<cv::Point2f> candidatePolygon(candidate.corners.begin(), candidate.corners.end());
        const bool overlaps = std::any_of(found.begin(), found.end(), [&](const DocumentQuad &taken) {
            std::vector<cv::Point2f> takenPolygon(taken.corners.begin(), taken.corners.end());
            return cv::pointPolygonTest(takenPolygon, candidate.Centre(), false) >= 0 ||
                   cv::pointPolygonTest(candidatePolygon, taken.Centre(), false) >= 0;
        });
        if (overlaps)
            continue;
        found.push_back(candidate);
        if (int(found.size()) >= maxCount)
            break;
    }
    return found;
}

cv::Mat DocumentFinder::Straighten(const cv::Mat &picture, const DocumentQuad &quad)
{
    const auto &c = quad.corners;
    const double width = std::max(cv::norm(c[1] - c[0]), cv::norm(c[2] - c[3]));
    const double height = std::max(cv::norm(c[3] - c[0]), cv::norm(c[2] - c[1]));
    // At least one pixel each way, so a collapsed quadrilateral still gives a valid output size.
    const int w = std::max(1, int(std::lround(width)));
    const int h = std::max(1, int(std::lround(height)));
    // Must stay in the same order as the corners, or the result comes out turned or mirrored.
    const cv::Point2f target[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    const cv::Mat transform = cv::getPerspectiveTransform(c.data(), target);
    cv::Mat out;
    cv::warpPerspective(picture, out, transform, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}
