#include "PageFlattener.h"

#include "DocumentFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

const char *PageResult::Reason() const
{
    switch (outcome) {
    case PageOutcome::Pages:
        return "page found";
    case PageOutcome::TooSmall:
        return "the picture is too small to hold a page";
    case PageOutcome::NoPage:
        return "no page found: nothing stands out from the desk as a sheet of paper";
    case PageOutcome::NoDesk:
        return "no page found: the sheet fills the picture (a scan or an already cropped page)";
    case PageOutcome::NoText:
        return "no text found on the sheet (a blank sheet?) to lay it flat by";
    case PageOutcome::TooLarge:
        return "the picture is too large to lay its page flat";
    }
    return "no page found";
}

cv::Point2f FlatPage::PhotoPoint(cv::Point2f p) const
{
    if (mapX.empty())
        return p;
    const float gx = std::clamp(p.x / float(kMapStep), 0.f, float(mapX.cols - 1));
    const float gy = std::clamp(p.y / float(kMapStep), 0.f, float(mapX.rows - 1));
    const int x0 = std::min(int(gx), mapX.cols - 2 < 0 ? 0 : mapX.cols - 2);
    const int y0 = std::min(int(gy), mapX.rows - 2 < 0 ? 0 : mapX.rows - 2);
    const int x1 = std::min(x0 + 1, mapX.cols - 1), y1 = std::min(y0 + 1, mapX.rows - 1);
    const float tx = gx - float(x0), ty = gy - float(y0);
    const auto at = [&](const cv::Mat &m) {
        return (1 - ty) * ((1 - tx) * m.at<float>(y0, x0) + tx * m.at<float>(y0, x1))
            + ty * ((1 - tx) * m.at<float>(y1, x0) + tx * m.at<float>(y1, x1));
    };
    return {at(mapX), at(mapY)};
}

namespace {

// What the stages below decide by, in one place.
constexpr struct
{
    // The sheet finder.
    double contrast = 8; // grey levels the sheet stands out from the desk by, at least
    double fillsArea = 0.92; // a bright region over this share of the picture: paper all over
    double paperLevel = 140; // paper all over is at least this bright
    double minArea = 0.08; // a sheet covers this share of the picture at least
    double solidity = 0.85; // of its convex hull
    double clearContrast = 25; // a sheet standing out less than this...
    double faintSolidity = 0.95; // ...is whole inside the picture and this solid
    double coverContrast = 40; // a book's cover shows this much darker than its pages' paper
    double printGoesOn = 0.05; // this share of the text lines' length past the outline: the page goes on
    // The surface.
    double steepest = 3; // columns of the photograph stretched this much at most (a sheet at 70 degrees)
    // The text lines.
    double shortestLine = 2.5; // text lines are this many times as long as high at least
    double straightBend = 0.06; // lines straighter than this (of their height) lie flat
    double straightBow = 0.05; // lines bowed less than this (of their height) on paper all over: a scan
    // The check of the flat page against the photograph.
    double keepBend = 0.8; // the flat page's lines bow at most this share of the photograph's
    double ragged = 1.3; // and stray from straight lines at most this much more
    double measurePixels = 0.6; // line middles are measured to this many pixels
    double keepText = 0.8; // and hold at least this share of its text
    double wider = 1.3; // its shape at most this much wider than the outline's
    double narrower = 0.8; // or this much narrower
} kSheet;

cv::Mat GreyOf(const cv::Mat &picture)
{
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_RGB2GRAY);
    else if (picture.channels() == 4)
        cv::cvtColor(picture, grey, cv::COLOR_RGBA2GRAY);
    else
        grey = picture;
    return grey;
}

// What the sheet finder saw.
struct Sheet
{
    cv::Mat mask; // the sheet's pixels
    bool fillsFrame = false; // paper over the whole picture: no desk and no edge of the sheet seen
};

// The sheet: the largest bright, solid region once the print on it is closed over. A
// sheet cut by the picture's edge is a sheet: the part inside the picture is the page.
// A picture that is paper all over is a page filling the frame, or a scan; the text on
// it tells them apart later.
PageOutcome FindSheet(const cv::Mat &grey, Sheet &sheet)
{
    const int side = std::max(grey.cols, grey.rows);
    const int k = std::max(3, side / 60) | 1;
    cv::Mat closed;
    cv::morphologyEx(grey, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::GaussianBlur(closed, closed, cv::Size(5, 5), 0);
    cv::Mat bright;
    cv::threshold(closed, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::morphologyEx(bright, bright, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(bright, labels, stats, centroids, 8, CV_32S);
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (best == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(best, cv::CC_STAT_AREA))
            best = i;
    const double imageArea = double(grey.cols) * grey.rows;
    const auto paperAllOver = [&] {
        // One bright tone over the whole picture with print on it is paper; noise or a
        // flat tone is nothing at all.
        cv::Mat ink;
        cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 25, 20);
        const double inkShare = cv::countNonZero(ink) / imageArea;
        if (cv::mean(closed)[0] > kSheet.paperLevel && inkShare > 0.002 && inkShare < 0.25) {
            sheet.mask = cv::Mat(grey.size(), CV_8U, cv::Scalar(255));
            sheet.fillsFrame = true;
            return PageOutcome::Pages;
        }
        return PageOutcome::NoPage;
    };
    if (best == 0)
        return paperAllOver();
    cv::Mat mask = labels == best;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return PageOutcome::NoPage;
    mask.setTo(0);
    cv::drawContours(mask, contours, 0, cv::Scalar(255), cv::FILLED);
    const double area = cv::countNonZero(mask);

    // The sheet must stand out: paper brighter than what lies around it.
    const double inside = cv::mean(closed, mask)[0];
    const double outside = area < imageArea ? cv::mean(closed, ~mask)[0] : inside;
    const bool touchesAll = [&] {
        const auto covered = [&](const cv::Mat &line) { return cv::countNonZero(line) / double(line.total()); };
        return covered(mask.row(0)) > 0.5 && covered(mask.row(mask.rows - 1)) > 0.5 && covered(mask.col(0)) > 0.5
            && covered(mask.col(mask.cols - 1)) > 0.5;
    }();
    if (area > kSheet.fillsArea * imageArea || (touchesAll && area > 0.6 * imageArea)
        || inside - outside < kSheet.contrast)
        return paperAllOver();
    if (area < kSheet.minArea * imageArea)
        return PageOutcome::NoPage;
    std::vector<cv::Point> hull;
    cv::convexHull(contours[0], hull);
    const double solidity = area / std::max(1.0, cv::contourArea(hull));
    if (solidity < kSheet.solidity)
        return PageOutcome::NoPage;
    // A sheet barely lighter than a light desk is told from a patch of light by its
    // shape: a whole sheet, cleanly cut, inside the picture.
    if (inside - outside < kSheet.clearContrast) {
        const cv::Rect box = cv::boundingRect(mask);
        const bool inside = box.x > 2 && box.y > 2 && box.x + box.width < mask.cols - 2
            && box.y + box.height < mask.rows - 2;
        if (!inside || solidity < kSheet.faintSolidity)
            return paperAllOver();
    }
    sheet.mask = mask;
    return PageOutcome::Pages;
}

// The picture with the light falling on it evened out: a smooth surface (quadratic in
// both directions) fitted to the brightness of the print-free picture is divided out.
cv::Mat EvenLight(const cv::Mat &grey)
{
    const int side = std::max(grey.cols, grey.rows);
    const int k = std::max(3, side / 60) | 1;
    cv::Mat closed;
    cv::morphologyEx(grey, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::Mat coarse;
    cv::resize(closed, coarse, cv::Size(64, 48), 0, 0, cv::INTER_AREA);
    cv::Mat design(int(coarse.total()), 6, CV_64F), target(int(coarse.total()), 1, CV_64F);
    for (int y = 0, n = 0; y < coarse.rows; ++y) {
        for (int x = 0; x < coarse.cols; ++x, ++n) {
            const double u = x / 63.0 - 0.5, v = y / 47.0 - 0.5;
            const double row[6] = {1, u, v, u * u, v * v, u * v};
            for (int j = 0; j < 6; ++j)
                design.at<double>(n, j) = row[j];
            target.at<double>(n) = std::log(1.0 + coarse.at<uchar>(y, x));
        }
    }
    cv::Mat c;
    if (!cv::solve(design, target, c, cv::DECOMP_SVD))
        return grey;
    cv::Mat even(grey.size(), CV_8U);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar *from = grey.ptr<uchar>(y);
        uchar *to = even.ptr<uchar>(y);
        const double v = double(y) / std::max(1, grey.rows - 1) - 0.5;
        for (int x = 0; x < grey.cols; ++x) {
            const double u = double(x) / std::max(1, grey.cols - 1) - 0.5;
            const double light = c.at<double>(1) * u + c.at<double>(2) * v + c.at<double>(3) * u * u
                + c.at<double>(4) * v * v + c.at<double>(5) * u * v;
            to[x] = cv::saturate_cast<uchar>(from[x] * std::exp(-light));
        }
    }
    return even;
}

// The direction of the sheet's sides, the lines parallel to the spine: (dx, dy), dy > 0.
cv::Point2d SideDirection(const cv::Mat &mask)
{
    const cv::Rect box = cv::boundingRect(mask);
    std::vector<cv::Point2f> left, right;
    for (int y = box.y + box.height / 5; y < box.y + box.height * 4 / 5; ++y) {
        const uchar *row = mask.ptr<uchar>(y);
        int first = -1, last = -1;
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (row[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0) {
            left.emplace_back(float(first), float(y));
            right.emplace_back(float(last), float(y));
        }
    }
    const auto fit = [](const std::vector<cv::Point2f> &points, double &spread) {
        cv::Vec4f line;
        cv::fitLine(points, line, cv::DIST_HUBER, 0, 0.01, 0.01);
        cv::Point2d d(line[0], line[1]);
        if (d.y < 0)
            d = -d;
        double sum = 0;
        for (const cv::Point2f &p : points)
            sum += std::abs((p.x - line[2]) * d.y - (p.y - line[3]) * d.x);
        spread = sum / double(points.size());
        return d;
    };
    if (left.size() < 10)
        return {0, 1};
    double leftSpread = 0, rightSpread = 0;
    const cv::Point2d l = fit(left, leftSpread), r = fit(right, rightSpread);
    cv::Point2d d;
    if (std::abs(leftSpread - rightSpread) < 1.0)
        d = l + r;
    else
        d = leftSpread < rightSpread ? l : r;
    d *= 1.0 / std::hypot(d.x, d.y);
    // Turned nearly half way to lying on its side: which side is which cannot be told,
    // take it as upright rather than guess (a page lying on its side is turned by its
    // lines of text later).
    if (std::abs(std::atan2(d.x, d.y)) > 40 * CV_PI / 180)
        return {0, 1};
    return d;
}

struct LinePoint
{
    float x, y;
    int line;
};

// A smooth curve over the columns [a, b] as values at evenly spaced knots.
struct Curve
{
    double a = 0, step = 1;
    std::vector<double> knots;
    void Weights(double x, int &k, double &t) const
    {
        const double g = std::clamp((x - a) / step, 0.0, double(knots.size() - 1) - 1e-9);
        k = int(g);
        t = g - k;
    }
    double At(double x) const
    {
        int k;
        double t;
        Weights(x, k, t);
        return (1 - t) * knots[size_t(k)] + t * knots[size_t(k) + 1];
    }
};

struct PagePart
{
    int a = 0, b = 0; // columns of the rotated picture
    std::vector<double> top; // smooth top and bottom edge per column a..b
    std::vector<double> bottom;
    std::vector<double> arc; // length of the sheet from column a, per column
    double height = 0; // height of the flat page
    double rise = 0; // greatest magnification - 1
    double bend = 0; // how far the magnification strays from changing evenly across
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + long(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The sheet's outline in the upright working picture, per column: its first and last
// pixel, and whether that is the sheet's own edge or only where the picture ends.
struct Outline
{
    std::vector<int> top, bottom; // -1 outside the sheet
    std::vector<uchar> topSeen, bottomSeen; // the sheet's edge, not the picture's
    double corner = 0; // how far the sheet finder rounds the sheet's corners off
};

// Fits the top and bottom edges of the part to the sheet's outline and its text lines.
// Where the sheet's edge is not seen (it runs off the picture, or the page fills the
// frame), the text lines alone shape the curves; the picture's edge only holds them,
// faintly, where the text leaves them free.
bool FitPart(const Outline &outline, const std::vector<LinePoint> &points, int lineCount, cv::Point2d centre,
    double focal, PagePart &part)
{
    const int a = part.a, b = part.b;
    if (b - a < 16)
        return false;
    const int knotCount = std::clamp((b - a) / 12, 6, 40);
    Curve top, bottom;
    top.a = bottom.a = a;
    top.step = bottom.step = double(b - a) / (knotCount - 1);

    struct Edge
    {
        double x, top, bottom;
        double baseTop = 1, baseBottom = 1; // the sheet's edge counts; the picture's barely
        double wTop = 1, wBottom = 1;
    };
    constexpr double kFrameWeight = 0.01;
    // The text lines say best how the sheet bends: the outline only guides the curves.
    constexpr double edgeWeight = 0.05;
    std::vector<Edge> edges;
    // The outline's corners are rounded off by the sheet finder: its ends say nothing
    // of the edges' course.
    const int corner = std::min((b - a) / 10, int(outline.corner));
    for (int x = a + 2 + corner; x <= b - 2 - corner; x += 2) {
        const size_t i = size_t(x);
        if (outline.top[i] < 0)
            continue;
        const double baseTop = outline.topSeen[i] ? edgeWeight : kFrameWeight;
        const double baseBottom = outline.bottomSeen[i] ? edgeWeight : kFrameWeight;
        edges.push_back({double(x), double(outline.top[i]), double(outline.bottom[i]), baseTop, baseBottom, baseTop,
            baseBottom});
    }
    if (edges.size() < 8)
        return false;
    std::vector<LinePoint> used;
    for (const LinePoint &p : points)
        if (p.x >= a && p.x <= b)
            used.push_back(p);
    std::vector<double> pointWeight(used.size(), 1.0);
    std::vector<double> v(size_t(lineCount), -1.0);

    const int n = 2 * knotCount;
    // Smooth, yet free to follow a page curling steeply into the spine.
    const double smooth = 1.0;
    const double textWeight = 0.5;
    top.knots.assign(size_t(knotCount), 0);
    bottom.knots.assign(size_t(knotCount), 0);
    for (int iteration = 0; iteration < 8; ++iteration) {
        cv::Mat normal = cv::Mat::zeros(n, n, CV_64F), rhs = cv::Mat::zeros(n, 1, CV_64F);
        const auto add = [&](const int *index, const double *coefficient, int terms, double value, double weight) {
            for (int i = 0; i < terms; ++i) {
                for (int j = 0; j < terms; ++j)
                    normal.at<double>(index[i], index[j]) += weight * coefficient[i] * coefficient[j];
                rhs.at<double>(index[i]) += weight * coefficient[i] * value;
            }
        };
        for (const Edge &e : edges) {
            int k;
            double t;
            top.Weights(e.x, k, t);
            const int it[2] = {k, k + 1};
            const int ib[2] = {knotCount + k, knotCount + k + 1};
            const double c[2] = {1 - t, t};
            add(it, c, 2, e.top, e.wTop);
            add(ib, c, 2, e.bottom, e.wBottom);
        }
        if (iteration > 0) {
            for (size_t i = 0; i < used.size(); ++i) {
                const double vi = v[size_t(used[i].line)];
                if (vi < 0)
                    continue;
                int k;
                double t;
                top.Weights(used[i].x, k, t);
                const int index[4] = {k, k + 1, knotCount + k, knotCount + k + 1};
                const double c[4] = {(1 - vi) * (1 - t), (1 - vi) * t, vi * (1 - t), vi * t};
                add(index, c, 4, used[i].y, textWeight * pointWeight[i]);
            }
        }
        for (int curve = 0; curve < 2; ++curve) {
            for (int k = 1; k + 1 < knotCount; ++k) {
                const int index[3] = {curve * knotCount + k - 1, curve * knotCount + k, curve * knotCount + k + 1};
                const double c[3] = {1, -2, 1};
                add(index, c, 3, 0, smooth);
            }
        }
        cv::Mat solution;
        if (!cv::solve(normal, rhs, solution, cv::DECOMP_CHOLESKY) && !cv::solve(normal, rhs, solution, cv::DECOMP_SVD))
            return false;
        for (int k = 0; k < knotCount; ++k) {
            top.knots[size_t(k)] = solution.at<double>(k);
            bottom.knots[size_t(k)] = solution.at<double>(knotCount + k);
        }
        // Each text line at its own fraction of the way from the top edge to the bottom.
        std::vector<double> num(size_t(lineCount), 0), den(size_t(lineCount), 0);
        for (size_t i = 0; i < used.size(); ++i) {
            const double t0 = top.At(used[i].x), span = bottom.At(used[i].x) - t0;
            num[size_t(used[i].line)] += pointWeight[i] * (used[i].y - t0) * span;
            den[size_t(used[i].line)] += pointWeight[i] * span * span;
        }
        for (int l = 0; l < lineCount; ++l)
            v[size_t(l)] = den[size_t(l)] > 0 ? std::clamp(num[size_t(l)] / den[size_t(l)], 0.0, 1.0) : -1.0;
        // Outliers (a misjoined line, a notch in the outline) lose their weight.
        std::vector<double> residuals;
        for (size_t i = 0; i < used.size(); ++i) {
            const double vi = v[size_t(used[i].line)];
            const double r = vi < 0 ? 0 : used[i].y - ((1 - vi) * top.At(used[i].x) + vi * bottom.At(used[i].x));
            residuals.push_back(std::abs(r));
        }
        const double textScale = std::max(1.0, 1.4826 * Median(residuals));
        for (size_t i = 0; i < used.size(); ++i) {
            const double r = residuals[i] / (2.5 * textScale);
            pointWeight[i] = 1 / (1 + r * r);
        }
        std::vector<double> edgeResiduals;
        for (const Edge &e : edges) {
            if (e.baseTop > kFrameWeight)
                edgeResiduals.push_back(std::abs(e.top - top.At(e.x)));
            if (e.baseBottom > kFrameWeight)
                edgeResiduals.push_back(std::abs(e.bottom - bottom.At(e.x)));
        }
        const double edgeScale = std::max(0.7, 1.4826 * Median(edgeResiduals));
        for (Edge &e : edges) {
            const double rt = (e.top - top.At(e.x)) / (2.5 * edgeScale);
            const double rb = (e.bottom - bottom.At(e.x)) / (2.5 * edgeScale);
            e.wTop = e.baseTop > kFrameWeight ? e.baseTop / (1 + rt * rt) : e.baseTop;
            e.wBottom = e.baseBottom > kFrameWeight ? e.baseBottom / (1 + rb * rb) : e.baseBottom;
        }
    }

    // Dense, smooth edges; the knots' corners are rounded off.
    const int width = b - a + 1;
    cv::Mat t(1, width, CV_64F), u(1, width, CV_64F);
    for (int x = a; x <= b; ++x) {
        t.at<double>(x - a) = top.At(x);
        u.at<double>(x - a) = bottom.At(x);
    }
    const int blur = std::max(3, int(top.step) | 1);
    cv::GaussianBlur(t, t, cv::Size(blur, 1), 0, 0, cv::BORDER_REPLICATE);
    cv::GaussianBlur(u, u, cv::Size(blur, 1), 0, 0, cv::BORDER_REPLICATE);
    // The outline lies on the sheet's blurred rim: a pixel inwards is paper.
    t += 1.0;
    u -= 1.0;
    part.top.assign(t.begin<double>(), t.end<double>());
    part.bottom.assign(u.begin<double>(), u.end<double>());
    // Beyond the text, where the sheet's edges are not seen either, nothing says how the
    // sheet bends: it goes on as it ends, neither nearer the camera nor further.
    {
        double textFrom = b, textTo = a;
        for (size_t i = 0; i < used.size(); ++i)
            {
                textFrom = std::min(textFrom, double(used[i].x));
                textTo = std::max(textTo, double(used[i].x));
            }
        const auto seen = [&](int x) { return outline.topSeen[size_t(x)] && outline.bottomSeen[size_t(x)]; };
        const auto hold = [&](int x, int from) {
            const size_t i = size_t(x - a), f = size_t(from - a);
            const double middle = (part.top[i] + part.bottom[i]) / 2, half = (part.bottom[f] - part.top[f]) / 2;
            part.top[i] = middle - half;
            part.bottom[i] = middle + half;
        };
        if (textFrom < textTo) {
            const int from = std::clamp(int(textFrom), a, b), to = std::clamp(int(textTo), a, b);
            for (int x = from - 1; x >= a && !seen(x); --x)
                hold(x, from);
            for (int x = to + 1; x <= b && !seen(x); ++x)
                hold(x, to);
        }
    }

    // Magnification: how much nearer the camera each column of the sheet lies than its
    // flattest part, which lies on the desk.
    std::vector<double> heights(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        heights[size_t(i)] = part.bottom[size_t(i)] - part.top[size_t(i)];
    std::vector<double> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    const double flat = sorted[sorted.size() * 3 / 100];
    if (flat < 8)
        return false;
    part.height = flat;
    part.rise = sorted.back() / flat - 1;
    // A flat sheet seen at a slant also looks taller on its nearer side, but its height
    // changes evenly across it; a curved one does not.
    {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = 0; i < width; ++i) {
            sx += i;
            sy += heights[size_t(i)];
            sxx += double(i) * i;
            sxy += i * heights[size_t(i)];
        }
        const double slope = (width * sxy - sx * sy) / std::max(1e-9, width * sxx - sx * sx);
        const double offset = (sy - slope * sx) / width;
        for (int i = 0; i < width; ++i)
            part.bend = std::max(part.bend, std::abs(heights[size_t(i)] - (offset + slope * i)) / flat);
    }
    // Each column's place on the desk and height above it, and from them the length of
    // the sheet along its curve.
    part.arc.assign(size_t(width), 0);
    double previousX = 0, previousZ = 0;
    for (int i = 0; i < width; ++i) {
        const double m = std::max(1.0, heights[size_t(i)] / flat);
        const double deskX = centre.x + (a + i - centre.x) / m;
        const double z = focal * (1 - 1 / m);
        // A sheet turned nearly edge on to the camera (down into a book's gutter) shows
        // too little of itself to lay flat: it is stretched no further than this.
        if (i > 0)
            part.arc[size_t(i)] = part.arc[size_t(i) - 1]
                + std::min(std::hypot(deskX - previousX, z - previousZ), kSheet.steepest);
        previousX = deskX;
        previousZ = z;
    }
    return part.arc.back() > 8;
}

// The column where an open book's spine lies: the widest column gap without text in
// the middle of the sheet, with text on both sides; -1 when there is none.
int FindSpine(const cv::Mat &textInk, int a, int b, double charHeight, const Outline &outline)
{
    cv::Mat columns;
    cv::reduce(textInk, columns, 0, cv::REDUCE_SUM, CV_32S);
    const int from = a + (b - a) * 3 / 10, to = a + (b - a) * 7 / 10;
    int bestStart = -1, bestLength = 0, start = -1;
    for (int x = from; x <= to + 1; ++x) {
        const bool empty = x <= to && columns.at<int>(x) <= 255 * 1;
        if (empty && start < 0)
            start = x;
        if (!empty && start >= 0) {
            if (x - start > bestLength) {
                bestLength = x - start;
                bestStart = start;
            }
            start = -1;
        }
    }
    if (bestStart < 0 || bestLength < 1.5 * charHeight)
        return -1;
    // Text on both sides.
    const auto inkIn = [&](int x0, int x1) {
        long sum = 0;
        for (int x = std::max(a, x0); x < std::min(b, x1); ++x)
            sum += columns.at<int>(x) / 255;
        return sum;
    };
    const int half = (b - a) / 2;
    if (inkIn(bestStart - half, bestStart) < 50 * charHeight
        || inkIn(bestStart + bestLength, bestStart + bestLength + half) < 50 * charHeight)
        return -1;
    // The spine is the ridge (or the fold) where the sheet's height changes direction;
    // failing that, the middle of the gap.
    int spine = bestStart + bestLength / 2;
    int ridge = -1;
    double ridgeHeight = 0, lowest = 1e9;
    for (int x = bestStart + bestLength / 4; x <= bestStart + bestLength * 3 / 4; ++x) {
        if (outline.top[size_t(x)] < 0 || !outline.topSeen[size_t(x)] || !outline.bottomSeen[size_t(x)])
            continue;
        const double h = outline.bottom[size_t(x)] - outline.top[size_t(x)];
        if (h > ridgeHeight) {
            ridgeHeight = h;
            ridge = x;
        }
        lowest = std::min(lowest, h);
    }
    if (ridge >= 0 && ridgeHeight - lowest > 0.005 * ridgeHeight)
        spine = ridge;
    return spine;
}

// The colour of the sheet's paper: the mean of the brighter half of its pixels (the print
// left out), from the photograph at the working scale.
cv::Scalar PaperColour(const cv::Mat &photo, const cv::Mat &mask, double scale)
{
    cv::Mat small;
    if (scale < 1)
        cv::resize(photo, small, mask.size(), 0, 0, cv::INTER_AREA);
    else
        small = photo;
    const cv::Mat grey = GreyOf(small);
    const double middle = cv::mean(grey, mask)[0];
    const cv::Mat bright = mask & (grey > middle);
    return cv::countNonZero(bright) > 0 ? cv::mean(small, bright) : cv::Scalar::all(255);
}

// Fills the page's pixels from the photograph through the coarse maps, a band of rows
// at a time so that even a huge page needs no full-size maps.
void Remap(const cv::Mat &photo, FlatPage &page, cv::Size size, const cv::Scalar &paper)
{
    page.pixels.create(size, photo.type());
    const int band = 64;
    cv::Mat mx(band, size.width, CV_32F), my(band, size.width, CV_32F);
    for (int y0 = 0; y0 < size.height; y0 += band) {
        const int rows = std::min(band, size.height - y0);
        for (int r = 0; r < rows; ++r) {
            float *px = mx.ptr<float>(r), *py = my.ptr<float>(r);
            const float gy = float(y0 + r) / FlatPage::kMapStep;
            const int j = std::min(int(gy), page.mapX.rows - 2);
            const float ty = gy - float(j);
            const float *ax = page.mapX.ptr<float>(j), *bx = page.mapX.ptr<float>(j + 1);
            const float *ay = page.mapY.ptr<float>(j), *by = page.mapY.ptr<float>(j + 1);
            for (int x = 0; x < size.width; ++x) {
                const float gx = float(x) / FlatPage::kMapStep;
                const int i = std::min(int(gx), page.mapX.cols - 2);
                const float tx = gx - float(i);
                px[x] = (1 - ty) * ((1 - tx) * ax[i] + tx * ax[i + 1]) + ty * ((1 - tx) * bx[i] + tx * bx[i + 1]);
                py[x] = (1 - ty) * ((1 - tx) * ay[i] + tx * ay[i + 1]) + ty * ((1 - tx) * by[i] + tx * by[i + 1]);
            }
        }
        cv::Mat target = page.pixels.rowRange(y0, y0 + rows);
        cv::remap(
            photo, target, mx.rowRange(0, rows), my.rowRange(0, rows), cv::INTER_LINEAR, cv::BORDER_CONSTANT, paper);
    }
}

// Coarse maps large enough for a page of this size, at least two nodes each way.
void AllocateMaps(FlatPage &page, cv::Size size)
{
    const int cols = std::max(2, size.width / FlatPage::kMapStep + 2);
    const int rows = std::max(2, size.height / FlatPage::kMapStep + 2);
    page.mapX.create(rows, cols, CV_32F);
    page.mapY.create(rows, cols, CV_32F);
}

// The flat sheet straightened as automatic crop does it.
bool StraightenFlat(const cv::Mat &photo, const cv::Mat &mask, double scale, FlatPage &page)
{
    const auto found = DocumentFinder::Find(photo, 1);
    if (found.empty())
        return false;
    const double sheetArea = cv::countNonZero(mask) / (scale * scale);
    if (found[0].area < 0.8 * sheetArea || found[0].area > 1.25 * sheetArea)
        return false;
    page.pixels = DocumentFinder::Straighten(photo, found[0]);
    const auto &c = found[0].corners;
    const float w = float(page.pixels.cols), h = float(page.pixels.rows);
    const cv::Point2f target[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Mat back = cv::getPerspectiveTransform(target, c.data());
    AllocateMaps(page, page.pixels.size());
    std::vector<cv::Point2f> nodes, mapped;
    for (int j = 0; j < page.mapX.rows; ++j)
        for (int i = 0; i < page.mapX.cols; ++i)
            nodes.emplace_back(float(i * FlatPage::kMapStep), float(j * FlatPage::kMapStep));
    cv::perspectiveTransform(nodes, mapped, back);
    for (int j = 0, n = 0; j < page.mapX.rows; ++j)
        for (int i = 0; i < page.mapX.cols; ++i, ++n) {
            page.mapX.at<float>(j, i) = mapped[size_t(n)].x;
            page.mapY.at<float>(j, i) = mapped[size_t(n)].y;
        }
    return true;
}

// The text on a sheet: its letters and its lines, as points along each line's middle.
struct TextLines
{
    cv::Mat textInk; // the letters
    std::vector<LinePoint> points;
    int lineCount = 0;
    double charHeight = 0;
};

// Finds the letters inside `inner` of a grey picture whose lines run roughly across it,
// and joins them into lines. False when there are too few letters or lines to speak of.
bool FindTextLines(const cv::Mat &grey, const cv::Mat &inner, int sheetHeight, TextLines &text, double shortestLine)
{
    // The print: dark marks inside the sheet, away from its edge.
    cv::Mat ink;
    cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 25, 12);
    ink &= inner;
    cv::Mat labels, stats, centroids;
    int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<double> heights;
    for (int i = 1; i < count; ++i) {
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT), w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= 4 && h >= 3 && h <= sheetHeight / 8 && w <= 5 * h)
            heights.push_back(h);
    }
    if (heights.size() < 20)
        return false;
    text.charHeight = std::max(3.0, Median(heights));
    // Letters only: no specks, no pictures or rules.
    text.textInk = cv::Mat::zeros(ink.size(), CV_8U);
    {
        std::vector<uchar> keep(size_t(count), 0);
        for (int i = 1; i < count; ++i) {
            const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
            keep[size_t(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= 3 && h <= 3 * text.charHeight
                && stats.at<int>(i, cv::CC_STAT_WIDTH) <= 6 * text.charHeight;
        }
        for (int y = 0; y < ink.rows; ++y) {
            const int *l = labels.ptr<int>(y);
            uchar *t = text.textInk.ptr<uchar>(y);
            for (int x = 0; x < ink.cols; ++x)
                t[x] = keep[size_t(l[x])] ? 255 : 0;
        }
    }
    // Text lines: the letters of a line joined across their gaps.
    cv::Mat joined;
    const int gap = int(std::lround(2 * text.charHeight)) | 1;
    cv::morphologyEx(
        text.textInk, joined, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(gap, 1)));
    count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    const int step = std::max(2, int(text.charHeight));
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const double thickness = stats.at<int>(i, cv::CC_STAT_AREA) / double(std::max(1, w));
        if (w < shortestLine * text.charHeight || thickness > 2.5 * text.charHeight || thickness < 0.3 * text.charHeight)
            continue;
        const int x0 = stats.at<int>(i, cv::CC_STAT_LEFT), y0 = stats.at<int>(i, cv::CC_STAT_TOP);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int line = text.lineCount++;
        for (int xs = x0; xs + step <= x0 + w; xs += step) {
            double sum = 0;
            int n = 0;
            for (int y = y0; y < y0 + h; ++y) {
                const int *l = labels.ptr<int>(y);
                for (int x = xs; x < xs + step; ++x)
                    if (l[x] == i) {
                        sum += y;
                        ++n;
                    }
            }
            if (n >= step)
                text.points.push_back({float(xs + step / 2.0), float(sum / n + 0.5), line});
        }
    }
    return text.lineCount >= 3;
}

// How far the text lines bend away from straight lines: each line's middle points
// against the straight line fitted to them, the root mean square distance in units of
// the text's height, over all lines weighted by their length. 0 for straight lines.
struct TextShape
{
    double bend = 0;
    double length = 0; // the lines' total length in units of the text's height
    double bow = 0; // how far the lines' middles lie off their ends' chords, likewise
    double charHeight = 0; // the text's height in pixels
};

TextShape ShapeOf(const TextLines &text)
{
    TextShape shape;
    std::vector<std::vector<cv::Point2d>> lines(size_t(text.lineCount));
    for (const LinePoint &p : text.points)
        lines[size_t(p.line)].emplace_back(p.x, p.y);
    double weight = 0, sum = 0, bowSum = 0;
    for (const auto &line : lines) {
        if (line.size() < 6)
            continue;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const cv::Point2d &p : line) {
            sx += p.x;
            sy += p.y;
            sxx += p.x * p.x;
            sxy += p.x * p.y;
        }
        const double n = double(line.size());
        const double slope = (n * sxy - sx * sy) / std::max(1e-9, n * sxx - sx * sx);
        const double offset = (sy - slope * sx) / n;
        double squares = 0;
        for (const cv::Point2d &p : line) {
            const double r = p.y - (offset + slope * p.x);
            squares += r * r;
        }
        sum += n * std::sqrt(squares / n);
        weight += n;
        // The bow of the line: how far its middle lies off the chord between its ends,
        // from the mean of each third of it, so that the letters' own ups and downs
        // cancel out.
        const size_t third = line.size() / 3;
        const auto meanOff = [&](size_t from, size_t to) {
            double off = 0;
            for (size_t k = from; k < to; ++k)
                off += line[k].y - (offset + slope * line[k].x);
            return off / double(std::max<size_t>(1, to - from));
        };
        const double bow = meanOff(third, line.size() - third) - (meanOff(0, third) + meanOff(line.size() - third, line.size())) / 2;
        bowSum += n * std::abs(bow);
        shape.length += (line.back().x - line.front().x) / text.charHeight;
    }
    shape.bend = weight > 0 ? sum / weight / text.charHeight : 0;
    shape.bow = weight > 0 ? bowSum / weight / text.charHeight : 0;
    shape.charHeight = text.charHeight;
    return shape;
}

// The text lines of a page laid flat, found at the working scale.
bool FlatTextShape(const cv::Mat &pixels, double scale, TextShape &shape)
{
    cv::Mat grey;
    cv::resize(GreyOf(pixels), grey, cv::Size(), scale, scale, cv::INTER_AREA);
    if (grey.cols < 32 || grey.rows < 32)
        return false;
    const int edge = std::max(3, grey.rows / 50);
    cv::Mat inner = cv::Mat::zeros(grey.size(), CV_8U);
    inner(cv::Rect(edge, edge, grey.cols - 2 * edge, grey.rows - 2 * edge)).setTo(255);
    TextLines text;
    if (!FindTextLines(grey, inner, grey.rows, text, kSheet.shortestLine))
        return false;
    shape = ShapeOf(text);
    return true;
}

// Is the flat page better than the photograph? Its lines straighter, its text all there,
// its shape that of the sheet's outline give or take the curl.
bool KeepFlatPage(const cv::Mat &pixels, double scale, const TextShape &photographed, double outlineAspect)
{
    TextShape flat;
    if (!FlatTextShape(pixels, scale, flat))
        return false;
    const double aspect = double(pixels.cols) / std::max(1, pixels.rows);
    // Straighter: less bowed than photographed, or not bowed at all, and not more ragged.
    // Small print is measured to a pixel or so at best: what lies within that is straight.
    const double floor = kSheet.measurePixels / std::max({1.0, flat.charHeight, photographed.charHeight});
    const bool straighter
        = (flat.bow <= kSheet.keepBend * photographed.bow || flat.bow < std::max(kSheet.straightBow, floor))
        && flat.bend <= kSheet.ragged * std::max({photographed.bend, kSheet.straightBend, floor});
    const bool whole = flat.length >= kSheet.keepText * photographed.length;
    const bool shaped = aspect <= kSheet.wider * outlineAspect && aspect >= kSheet.narrower * outlineAspect;
    return straighter && whole && shaped;
}

// The sheet cut out as it lies, without laying it flat: the upright rectangle around it.
// (A curved sheet's outline is no quadrilateral to straighten by.)
FlatPage CutOut(const cv::Mat &photo, const cv::Mat &mask, double scale)
{
    FlatPage page;
    const cv::Rect box = cv::boundingRect(mask);
    const cv::Rect cut = cv::Rect(int(std::floor(box.x / scale)), int(std::floor(box.y / scale)),
                             int(std::ceil(box.width / scale)), int(std::ceil(box.height / scale)))
        & cv::Rect(0, 0, photo.cols, photo.rows);
    page.pixels = photo(cut).clone();
    AllocateMaps(page, page.pixels.size());
    for (int j = 0; j < page.mapX.rows; ++j)
        for (int i = 0; i < page.mapX.cols; ++i) {
            page.mapX.at<float>(j, i) = float(cut.x + i * FlatPage::kMapStep);
            page.mapY.at<float>(j, i) = float(cut.y + j * FlatPage::kMapStep);
        }
    return page;
}

// Do the letters line up down the picture rather than across it? The letters joined
// across their gaps the other way give longer lines.
bool RunDown(const TextLines &text)
{
    const auto lengthOf = [&](const cv::Mat &letters) {
        cv::Mat joined, labels, stats, centroids;
        const int gap = int(std::lround(2 * text.charHeight)) | 1;
        cv::morphologyEx(letters, joined, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(gap, 1)));
        const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
        double length = 0;
        for (int i = 1; i < count; ++i) {
            const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
            const double thickness = stats.at<int>(i, cv::CC_STAT_AREA) / double(std::max(1, w));
            if (w >= 6 * text.charHeight && thickness <= 2.5 * text.charHeight && thickness >= 0.3 * text.charHeight)
                length += w;
        }
        return length;
    };
    cv::Mat across;
    cv::transpose(text.textInk, across);
    return lengthOf(across) > 1.5 * lengthOf(text.textInk);
}

// An open book's outer sides without its cover: the cover board showing around the
// pages is much darker than the paper next to it and lies at the ends of the book's
// outline. Columns a..b of the upright picture; the columns of the pages returned.
std::pair<int, int> WithoutCover(const cv::Mat &upright, const cv::Mat &mask, int a, int b)
{
    cv::Mat sums, counts;
    cv::Mat masked;
    upright.copyTo(masked, mask);
    cv::reduce(masked, sums, 0, cv::REDUCE_SUM, CV_64F);
    cv::reduce(mask, counts, 0, cv::REDUCE_SUM, CV_64F);
    const auto level = [&](int x) { return sums.at<double>(x) / std::max(1.0, counts.at<double>(x) / 255); };
    // The paper next to each end: the brightest tenth of the columns a little inwards.
    const auto paper = [&](int x0, int x1) {
        std::vector<double> levels;
        for (int x = std::max(a, x0); x <= std::min(b, x1); ++x)
            levels.push_back(level(x));
        if (levels.empty())
            return 0.0;
        std::sort(levels.begin(), levels.end());
        return levels[levels.size() * 9 / 10];
    };
    const int span = b - a, limit = span / 10;
    const double leftPaper = paper(a + span / 20, a + span / 4), rightPaper = paper(b - span / 4, b - span / 20);
    int from = a, to = b;
    while (from < a + limit && level(from) < leftPaper - kSheet.coverContrast)
        ++from;
    while (to > b - limit && level(to) < rightPaper - kSheet.coverContrast)
        --to;
    return {from, to};
}

// A page laid flat in a frame turned a quarter clockwise from the photograph, turned
// back a quarter anticlockwise, with its way back into the photograph.
FlatPage TurnedBack(const FlatPage &turned)
{
    FlatPage page;
    cv::rotate(turned.pixels, page.pixels, cv::ROTATE_90_COUNTERCLOCKWISE);
    AllocateMaps(page, page.pixels.size());
    // The page's pixel (x, y) is the turned page's (W - 1 - y, x), W the turned page's width.
    const float last = float(turned.pixels.cols - 1);
    for (int j = 0; j < page.mapX.rows; ++j)
        for (int i = 0; i < page.mapX.cols; ++i) {
            const cv::Point2f p = turned.PhotoPoint(
                {last - float(j * FlatPage::kMapStep), float(i * FlatPage::kMapStep)});
            page.mapX.at<float>(j, i) = p.x;
            page.mapY.at<float>(j, i) = p.y;
        }
    return page;
}

// Lays the sheet flat with its sides along d (the direction of the spine, (dx, dy) with
// dy > 0; with quarter, a quarter turn from it, for a page photographed sideways): the
// sheet is turned upright, its outline and text lines found, its surface modelled and
// remapped, and the result checked. A page laid flat a quarter turned is turned back, so
// that every page keeps the photograph's orientation.
PageResult LayFlat(const cv::Mat &photo, const cv::Mat &grey, double scale, const Sheet &sheet, cv::Point2d d,
    PageFlattener::Spread spreadMode, bool quarter)
{
    PageResult result;
    result.outcome = PageOutcome::Pages;
    const cv::Mat &mask = sheet.mask;
    const cv::Point2d centre((grey.cols - 1) / 2.0, (grey.rows - 1) / 2.0);
    const double c = d.y, s = d.x; // rotation taking d to (0, 1)
    const int width = int(std::ceil(grey.cols * std::abs(c) + grey.rows * std::abs(s))) + 4;
    const int height = int(std::ceil(grey.cols * std::abs(s) + grey.rows * std::abs(c))) + 4;
    const cv::Point2d turnedCentre((width - 1) / 2.0, (height - 1) / 2.0);
    cv::Mat turn = (cv::Mat_<double>(2, 3) << c, -s, turnedCentre.x - (c * centre.x - s * centre.y), s, c,
        turnedCentre.y - (s * centre.x + c * centre.y));
    cv::Mat upright, uprightMask, uprightFrame;
    const cv::Mat everything(grey.size(), CV_8U, cv::Scalar(255));
    if (c == 1 && s == 0) {
        // Already upright (a page filling the frame, a scan): only the border is added.
        cv::copyMakeBorder(grey, upright, 2, 2, 2, 2, cv::BORDER_REPLICATE);
        cv::copyMakeBorder(mask, uprightMask, 2, 2, 2, 2, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::copyMakeBorder(everything, uprightFrame, 2, 2, 2, 2, cv::BORDER_CONSTANT, cv::Scalar(0));
    } else {
        cv::warpAffine(grey, upright, turn, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::warpAffine(mask, uprightMask, turn, cv::Size(width, height), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
        // The picture's own area, a little inside its edge: an outline beyond it is where
        // the picture ends, not the sheet.
        cv::warpAffine(
            everything, uprightFrame, turn, cv::Size(width, height), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
    }
    cv::erode(uprightFrame, uprightFrame, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));

    // The outline: each column's first and last sheet pixel.
    Outline outline;
    outline.corner = 2 * (std::max(3, std::max(grey.cols, grey.rows) / 60) | 1);
    outline.top.assign(size_t(width), -1);
    outline.bottom.assign(size_t(width), -1);
    outline.topSeen.assign(size_t(width), 0);
    outline.bottomSeen.assign(size_t(width), 0);
    int a = -1, b = -1;
    {
        cv::Mat counts;
        cv::reduce(uprightMask, counts, 0, cv::REDUCE_SUM, CV_32S);
        int most = 0;
        for (int x = 0; x < width; ++x)
            most = std::max(most, counts.at<int>(x) / 255);
        for (int x = 0; x < width; ++x) {
            if (counts.at<int>(x) / 255 < most / 5)
                continue;
            if (a < 0)
                a = x;
            b = x;
            for (int y = 0; y < height; ++y)
                if (uprightMask.at<uchar>(y, x)) {
                    outline.top[size_t(x)] = y;
                    outline.topSeen[size_t(x)] = y > 0 && uprightFrame.at<uchar>(y - 1, x) != 0;
                    break;
                }
            for (int y = height - 1; y >= 0; --y)
                if (uprightMask.at<uchar>(y, x)) {
                    outline.bottom[size_t(x)] = y + 1;
                    outline.bottomSeen[size_t(x)] = y + 1 < height && uprightFrame.at<uchar>(y + 1, x) != 0;
                    break;
                }
        }
        a += 2;
        b -= 2;
    }
    if (a < 0 || b - a < 32) {
        result.outcome = PageOutcome::NoPage;
        return result;
    }

    const int sheetHeight = int(Median([&] {
        std::vector<double> h;
        for (int x = a; x <= b; ++x)
            h.push_back(outline.bottom[size_t(x)] - outline.top[size_t(x)]);
        return h;
    }()));
    cv::Mat inner;
    const int edge = std::max(3, sheetHeight / 50) | 1;
    cv::erode(uprightMask, inner, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(edge, edge)));
    inner &= uprightFrame;
    // Lines of text are looked for a little past the outline too: when they go on past
    // it, the outline is only the brightest part of a page that goes on (lit unevenly,
    // or curled away from the light), and the page is what the picture holds.
    cv::Mat around = inner; // (a new matrix is made below: inner stays as it is)
    if (!sheet.fillsFrame) {
        const int reach = std::max(3, sheetHeight / 10) | 1;
        cv::Mat grown;
        cv::dilate(uprightMask, grown, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, reach)));
        around = cv::Mat((grown & uprightFrame) | inner);
    }
    TextLines text;
    const bool lines = FindTextLines(upright, around, sheetHeight, text, kSheet.shortestLine);
    if (lines && !sheet.fillsFrame) {
        std::vector<int> in(size_t(text.lineCount), 0), out(size_t(text.lineCount), 0);
        for (const LinePoint &p : text.points)
            ++(inner.at<uchar>(int(p.y), int(p.x)) ? in : out)[size_t(p.line)];
        double past = 0;
        for (int l = 0; l < text.lineCount; ++l)
            if (in[size_t(l)] >= 2 && out[size_t(l)] >= 2)
                past += out[size_t(l)];
        if (past > kSheet.printGoesOn * double(text.points.size())) {
            Sheet page;
            page.mask = cv::Mat(grey.size(), CV_8U, cv::Scalar(255));
            page.fillsFrame = true;
            return LayFlat(photo, grey, scale, page, d, spreadMode, quarter);
        }
        // The sheet's own letters and lines only.
        std::erase_if(text.points, [&](const LinePoint &p) { return !inner.at<uchar>(int(p.y), int(p.x)); });
        text.textInk &= inner;
    }
    // Lines running down the sheet rather than across: a page photographed sideways. It
    // is laid flat the same way turned a quarter, its lines across, and turned back: the
    // page keeps the photograph's orientation (which way up it reads is not told here).
    if (!quarter && !text.textInk.empty() && RunDown(text)) {
        const PageResult turned = LayFlat(photo, grey, scale, sheet, cv::Point2d(d.y, -d.x), spreadMode, true);
        if (turned.outcome == PageOutcome::Pages || turned.outcome == PageOutcome::NoDesk)
            return turned;
    }
    if (!lines) {
        // Paper all over without lines of text is no page to speak of.
        result.outcome = sheet.fillsFrame ? PageOutcome::NoDesk : PageOutcome::NoText;
        return result;
    }
    const TextShape photographed = ShapeOf(text);
    // Paper all over with straight lines on it is a scan or a page already cut out.
    if (sheet.fillsFrame && photographed.bow < kSheet.straightBow) {
        result.outcome = PageOutcome::NoDesk;
        return result;
    }
    const std::vector<LinePoint> &points = text.points;
    const int lineCount = text.lineCount;

    std::vector<PagePart> parts;
    bool split = false;
    if (spreadMode != PageFlattener::Spread::Single) {
        const bool wide = (b - a) > 1.05 * sheetHeight;
        if (spreadMode == PageFlattener::Spread::Split || wide) {
            const int spine = FindSpine(text.textInk, a, b, text.charHeight, outline);
            if (spine > 0) {
                split = true;
                const auto [from, to] = WithoutCover(upright, uprightMask, a, b);
                parts.push_back({std::min(from, spine - 17), spine - 1, {}, {}, {}, 0, 0});
                parts.push_back({spine + 1, std::max(to, spine + 17), {}, {}, {}, 0, 0});
            }
        }
    }
    if (!split)
        parts.push_back({a, b, {}, {}, {}, 0, 0});
    const double focal = PageFlattener::kFocalLength * std::max(grey.cols, grey.rows);
    double rise = 0, bend = 0;
    for (PagePart &part : parts) {
        if (!FitPart(outline, points, lineCount, turnedCentre, focal, part)) {
            result.outcome = PageOutcome::NoPage;
            return result;
        }
        rise = std::max(rise, part.rise);
        bend = std::max(bend, part.bend);
    }
    result.spread = split;
    result.curved = sheet.fillsFrame || (rise > 0.012 && bend > 0.006);
    if (!result.curved && !split) {
        FlatPage page;
        if (StraightenFlat(photo, mask, scale, page)) {
            result.cropped = true;
            result.pages.push_back(std::move(page));
            return result;
        }
    }

    // Where the page reaches past the picture's edge (a corner of a page filling the
    // frame), it is filled with its paper's colour: the brighter half of the sheet's pixels.
    const cv::Scalar paper = PaperColour(photo, mask, scale);

    // From a point of the upright working picture back to the photograph.
    const double toFull = 1 / scale;
    const auto back = [&](double x, double y, float &px, float &py) {
        const double dx = x - turnedCentre.x, dy = y - turnedCentre.y;
        const double wx = c * dx + s * dy + centre.x, wy = -s * dx + c * dy + centre.y;
        px = float((wx + 0.5) * toFull - 0.5);
        py = float((wy + 0.5) * toFull - 0.5);
    };
    for (const PagePart &part : parts) {
        const double length = part.arc.back();
        const cv::Size size(
            std::max(1, int(std::lround(length * toFull))), std::max(1, int(std::lround(part.height * toFull))));
        FlatPage page;
        AllocateMaps(page, size);
        size_t column = 0; // inverse of the arc length, found by walking along it
        for (int i = 0; i < page.mapX.cols; ++i) {
            const double u = std::min(length, (i * FlatPage::kMapStep + 0.5) * scale - 0.5);
            while (column + 2 < part.arc.size() && part.arc[column + 1] < u)
                ++column;
            const double span = part.arc[column + 1] - part.arc[column];
            const double t = span > 0 ? std::clamp((u - part.arc[column]) / span, 0.0, 1.0) : 0.0;
            const double x = part.a + column + t;
            const double top = part.top[column] * (1 - t) + part.top[column + 1] * t;
            const double bottom = part.bottom[column] * (1 - t) + part.bottom[column + 1] * t;
            for (int j = 0; j < page.mapX.rows; ++j) {
                const double v = ((j * FlatPage::kMapStep + 0.5) * scale - 0.5) / part.height;
                back(x, top + v * (bottom - top), page.mapX.at<float>(j, i), page.mapY.at<float>(j, i));
            }
        }
        Remap(photo, page, size, paper);
        result.pages.push_back(std::move(page));
    }

    // The check: a flat page is kept only when it is better than the photograph. A
    // spread is checked page by page against the outline of its half.
    bool keep = true;
    for (size_t i = 0; i < parts.size() && keep; ++i) {
        std::vector<double> heights;
        for (int x = parts[i].a; x <= parts[i].b; ++x)
            heights.push_back(outline.bottom[size_t(x)] - outline.top[size_t(x)]);
        const double outlineAspect = (parts[i].b - parts[i].a + 1) / std::max(1.0, Median(heights));
        TextLines partText = text;
        partText.points.clear();
        for (const LinePoint &p : text.points)
            if (p.x >= parts[i].a && p.x <= parts[i].b)
                partText.points.push_back(p);
        keep = KeepFlatPage(result.pages[i].pixels, scale, ShapeOf(partText), outlineAspect);
    }
    if (!keep) {
        result.pages.clear();
        result.curved = false;
        result.spread = false; // a spread the model cannot lay flat is cut out whole
        result.cropped = true;
        result.pages.push_back(CutOut(photo, mask, scale));
    } else if (quarter) {
        for (FlatPage &page : result.pages)
            page = TurnedBack(page);
    }
    return result;
}


PageResult FlattenChecked(const cv::Mat &photo, PageFlattener::Spread spreadMode)
{
    PageResult result;
    if (photo.empty() || photo.cols < PageFlattener::kMinSide || photo.rows < PageFlattener::kMinSide
        || (photo.depth() != CV_8U)) {
        result.outcome = PageOutcome::TooSmall;
        return result;
    }
    const cv::Mat fullGrey = GreyOf(photo);
    const double scale = std::min(1.0, double(PageFlattener::kWorkSide) / std::max(photo.cols, photo.rows));
    cv::Mat grey;
    if (scale < 1)
        cv::resize(fullGrey, grey, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        grey = fullGrey.clone();

    Sheet sheet;
    result.outcome = FindSheet(grey, sheet);
    if (result.outcome == PageOutcome::NoPage) {
        // Light falling off strongly across a pale desk can make the dim end of the
        // sheet darker than the bright end of the desk: look again with the light evened.
        Sheet even;
        if (FindSheet(EvenLight(grey), even) == PageOutcome::Pages && !even.fillsFrame) {
            sheet = even;
            result.outcome = PageOutcome::Pages;
        }
    }
    if (result.outcome != PageOutcome::Pages)
        return result;

    // Turn the sheet upright: its sides, parallel to the spine, become columns.
    const cv::Point2d d = sheet.fillsFrame ? cv::Point2d(0, 1) : SideDirection(sheet.mask);
    return LayFlat(photo, grey, scale, sheet, d, spreadMode, false);
}

} // namespace

PageResult PageFlattener::Flatten(const cv::Mat &photo, Spread spread)
{
    try {
        return FlattenChecked(photo, spread);
    } catch (const cv::Exception &) {
        PageResult result;
        result.outcome = PageOutcome::NoPage;
        return result;
    } catch (const std::bad_alloc &) {
        PageResult result;
        result.outcome = PageOutcome::TooLarge;
        return result;
    }
}
