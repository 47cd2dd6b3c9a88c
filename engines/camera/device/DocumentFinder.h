#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

// A document found in a picture: its four corners, top-left, top-right, bottom-right,
// bottom-left as the picture shows them.
struct DocumentQuad {
    std::array<cv::Point2f, 4> corners;
    double area = 0;
    cv::Point2f Centre() const;
};

// Finds documents lying on a desk: convex quadrilaterals that stand out from their
// surroundings (a bright sheet on a darker desk, or any sheet with a visible edge), and
// straightens them. Pure functions on pictures; safe from any thread.
class DocumentFinder
{
public:
    // Up to maxCount documents, largest first. A document must cover at least
    // minAreaFraction of the picture; one covering nearly all of it is not a document
    // on a desk but the whole view, and is not reported.
    static std::vector<DocumentQuad> Find(const cv::Mat &picture, int maxCount = 1, double minAreaFraction = 0.05);

    // The document cut out and its perspective straightened: an upright rectangle as
    // wide as its longer horizontal edge and as high as its longer vertical edge.
    static cv::Mat Straighten(const cv::Mat &picture, const DocumentQuad &quad);

    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    static std::array<cv::Point2f, 4> OrderCorners(const std::vector<cv::Point2f> &points);

    // Pictures are searched at most this large on their long side.
    static constexpr int kSearchSide = 640;
};
