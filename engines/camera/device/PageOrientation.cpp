#include "PageOrientation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pageorientation {

namespace {

// Every threshold of the measure, in one place.
struct Thresholds
{
    // Stage 1. The small copy's long side: large enough that the letters of a page
    // filling a scan or a photograph keep a few pixels between baseline and head.
    int workSide = 1600;
    // Ink is this much darker than the mean of its neighbourhood, whose side is the
    // picture's long side over neighbourhoodFraction (odd, at least minNeighbourhood).
    double inkContrast = 14;
    int neighbourhoodFraction = 50;
    int minNeighbourhood = 15;
    // A letter's height in the small copy, and a blob's width over its height.
    int minLetterHeight = 6;
    int maxLetterHeightFraction = 12; // of the small copy's short side
    double maxWidthOverHeight = 4.0;
    // Blobs much smaller or larger than the typical letter (dots, commas, rules,
    // pictures) are no letters.
    double minOfMedianHeight = 0.4;
    double maxOfMedianHeight = 2.5;
    // Print smaller than this (a typical letter's height in the small copy) is too small
    // to tell heads from feet: such a picture is left as it lies.
    double minTypicalHeight = 9;
    // Stage 2. Letters needed to say anything, the angles (degrees from the horizontal)
    // that count as along and as across a line, and the majority that decides.
    int minLetters = 40;
    double alongDegrees = 30;
    double acrossDegrees = 60;
    double directionMajority = 2.0;
    // Stage 3. Neighbours on a letter's line: within this many typical letter heights
    // to either side, boxes overlapping by this share of the lower one; how many are
    // compared at most and at least.
    double lineReach = 4.0;
    double lineOverlap = 0.5;
    int maxNeighbours = 8;
    int minNeighbours = 4;
    // A head rises (a foot drops) by this share of the line's x-height beyond the
    // neighbours' median, with the other end within it (a t rises by about a quarter).
    double beyond = 0.2;
    // Risers and droppers needed, in number and as a share of the letters compared (in
    // Latin print about a third of the letters rise or drop; Chinese characters, all of
    // one height, give a few in a hundred), and how many times the one must outnumber
    // the other.
    int minTallied = 20;
    double minTalliedShare = 0.12;
    double verdictMajority = 1.5;
};
constexpr Thresholds kThresholds;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + long(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double MedianHeight(const std::vector<Letter> &letters)
{
    std::vector<double> heights;
    heights.reserve(letters.size());
    for (const Letter &letter : letters)
        heights.push_back(letter.box.height);
    return Median(std::move(heights));
}

// The letters turned a quarter clockwise, as they would lie in the picture turned so:
// the point (x, y) goes to (-y, x); only where they lie to each other matters.
std::vector<Letter> TurnedQuarter(const std::vector<Letter> &letters)
{
    std::vector<Letter> turned;
    turned.reserve(letters.size());
    for (const Letter &letter : letters) {
        const cv::Rect &b = letter.box;
        turned.push_back({cv::Rect(-(b.y + b.height), b.x, b.height, b.width), {-letter.centre.y, letter.centre.x}});
    }
    return turned;
}

} // namespace

std::vector<Letter> LettersOfInk(const cv::Mat &ink)
{
    const Thresholds &t = kThresholds;
    std::vector<Letter> letters;
    if (ink.empty() || ink.type() != CV_8UC1)
        return letters;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    const int maxHeight = std::max(t.minLetterHeight, std::min(ink.cols, ink.rows) / t.maxLetterHeightFraction);
    std::vector<Letter> blobs;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        // Blobs touching the border are cut off: their height says nothing.
        if (box.x == 0 || box.y == 0 || box.br().x >= ink.cols || box.br().y >= ink.rows)
            continue;
        if (box.height < t.minLetterHeight || box.height > maxHeight
            || box.width > t.maxWidthOverHeight * box.height)
            continue;
        blobs.push_back({box, cv::Point2f(float(centroids.at<double>(i, 0)), float(centroids.at<double>(i, 1)))});
    }
    const double typical = MedianHeight(blobs);
    for (const Letter &blob : blobs)
        if (blob.box.height >= t.minOfMedianHeight * typical && blob.box.height <= t.maxOfMedianHeight * typical)
            letters.push_back(blob);
    return letters;
}

cv::Mat InkOf(const cv::Mat &grey, double *scale)
{
    const Thresholds &t = kThresholds;
    if (scale)
        *scale = 1;
    if (grey.empty() || grey.type() != CV_8UC1)
        return {};
    const int side = std::max(grey.cols, grey.rows);
    const double factor = std::min(1.0, double(t.workSide) / side);
    cv::Mat small = grey;
    if (factor < 1.0)
        cv::resize(grey, small, cv::Size(), factor, factor, cv::INTER_AREA);
    if (scale)
        *scale = factor;
    const int workSide = std::max(small.cols, small.rows);
    const int neighbourhood = std::max(t.minNeighbourhood, workSide / t.neighbourhoodFraction) | 1;
    cv::Mat ink;
    cv::adaptiveThreshold(
        small, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, neighbourhood, t.inkContrast);
    return ink;
}

std::vector<Letter> FindLetters(const cv::Mat &grey, double *scale)
{
    return LettersOfInk(InkOf(grey, scale));
}

Lines LineDirection(const std::vector<Letter> &letters)
{
    const Thresholds &t = kThresholds;
    if (int(letters.size()) < t.minLetters)
        return Lines::Unclear;
    // Sorted across the picture, so that each letter's nearest neighbour is looked for
    // only as far to either side as the nearest found so far.
    std::vector<cv::Point2f> centres;
    centres.reserve(letters.size());
    for (const Letter &letter : letters)
        centres.push_back(letter.centre);
    std::sort(centres.begin(), centres.end(), [](const cv::Point2f &a, const cv::Point2f &b) { return a.x < b.x; });
    int along = 0, across = 0;
    const double alongSlope = std::tan(t.alongDegrees * CV_PI / 180);
    const double acrossSlope = std::tan(t.acrossDegrees * CV_PI / 180);
    for (size_t i = 0; i < centres.size(); ++i) {
        double best = INFINITY;
        cv::Point2f nearest;
        const auto consider = [&](size_t j) {
            const cv::Point2f d = centres[j] - centres[i];
            const double distance = double(d.x) * d.x + double(d.y) * d.y;
            if (distance > 0 && distance < best) {
                best = distance;
                nearest = d;
            }
            return double(d.x) * d.x < best;
        };
        for (size_t j = i + 1; j < centres.size() && consider(j); ++j) {
        }
        for (size_t j = i; j-- > 0 && consider(j);) {
        }
        if (!std::isfinite(best))
            continue;
        const double dx = std::abs(nearest.x), dy = std::abs(nearest.y);
        if (dy <= alongSlope * dx)
            ++along;
        else if (dy >= acrossSlope * dx)
            ++across;
    }
    if (along >= t.directionMajority * across && along >= t.minLetters / 2)
        return Lines::Across;
    if (across >= t.directionMajority * along && across >= t.minLetters / 2)
        return Lines::UpAndDown;
    return Lines::Unclear;
}

HeadsAndFeet CountHeadsAndFeet(const std::vector<Letter> &letters)
{
    const Thresholds &t = kThresholds;
    HeadsAndFeet tally;
    if (letters.empty())
        return tally;
    std::vector<const Letter *> byX;
    byX.reserve(letters.size());
    for (const Letter &letter : letters)
        byX.push_back(&letter);
    std::sort(byX.begin(), byX.end(), [](const Letter *a, const Letter *b) { return a->centre.x < b->centre.x; });
    const double reach = t.lineReach * MedianHeight(letters);

    struct Neighbour
    {
        double distance;
        const Letter *letter;
    };
    std::vector<Neighbour> line;
    std::vector<double> tops, bottoms;
    for (size_t i = 0; i < byX.size(); ++i) {
        const Letter &letter = *byX[i];
        line.clear();
        const auto onLine = [&](size_t j) {
            const Letter &other = *byX[j];
            const double distance = std::abs(other.centre.x - letter.centre.x);
            if (distance > reach)
                return false;
            const int overlap = std::min(letter.box.br().y, other.box.br().y) - std::max(letter.box.y, other.box.y);
            if (overlap >= t.lineOverlap * std::min(letter.box.height, other.box.height))
                line.push_back({distance, &other});
            return true;
        };
        for (size_t j = i + 1; j < byX.size() && onLine(j); ++j) {
        }
        for (size_t j = i; j-- > 0 && onLine(j);) {
        }
        if (int(line.size()) < t.minNeighbours)
            continue;
        const size_t kept = std::min(line.size(), size_t(t.maxNeighbours));
        std::partial_sort(line.begin(), line.begin() + long(kept), line.end(),
            [](const Neighbour &a, const Neighbour &b) { return a.distance < b.distance; });
        tops.clear();
        bottoms.clear();
        for (size_t k = 0; k < kept; ++k) {
            tops.push_back(line[k].letter->box.y);
            bottoms.push_back(line[k].letter->box.br().y);
        }
        const double head = Median(tops), foot = Median(bottoms);
        const double xHeight = foot - head;
        if (xHeight <= 0)
            continue;
        ++tally.letters;
        const double margin = t.beyond * xHeight;
        const bool topLevel = std::abs(letter.box.y - head) <= margin;
        const bool footLevel = std::abs(letter.box.br().y - foot) <= margin;
        if (letter.box.y < head - margin && footLevel)
            ++tally.risers;
        else if (letter.box.br().y > foot + margin && topLevel)
            ++tally.droppers;
    }
    return tally;
}

int UprightVerdict(const HeadsAndFeet &tally)
{
    const Thresholds &t = kThresholds;
    const int tallied = tally.risers + tally.droppers;
    if (tally.letters < t.minLetters || tallied < t.minTallied || tallied < t.minTalliedShare * tally.letters)
        return 0;
    if (tally.risers >= t.verdictMajority * tally.droppers)
        return 1;
    if (tally.droppers >= t.verdictMajority * tally.risers)
        return -1;
    return 0;
}

Uprighting Measure(const cv::Mat &picture)
{
    Uprighting result;
    if (picture.empty() || (picture.type() != CV_8UC1 && picture.type() != CV_8UC3))
        return result;
    cv::Mat grey = picture;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_RGB2GRAY);
    const std::vector<Letter> letters = FindLetters(grey);
    result.letterHeight = MedianHeight(letters);
    if (result.letterHeight < kThresholds.minTypicalHeight)
        return result;
    result.lines = LineDirection(letters);
    switch (result.lines) {
    case Lines::Across:
        result.tally = CountHeadsAndFeet(letters);
        result.decided = UprightVerdict(result.tally) != 0;
        result.quarterTurns = UprightVerdict(result.tally) < 0 ? 2 : 0;
        break;
    case Lines::UpAndDown: {
        // Turned a quarter clockwise the lines run across; the print then stands either
        // upright (that turn) or on its head (the opposite turn). Neither clearly: a page
        // in columns, left as it is.
        result.tally = CountHeadsAndFeet(TurnedQuarter(letters));
        const int verdict = UprightVerdict(result.tally);
        result.decided = verdict != 0;
        result.quarterTurns = verdict > 0 ? 1 : verdict < 0 ? 3 : 0;
        if (verdict < 0)
            std::swap(result.tally.risers, result.tally.droppers);
        break;
    }
    case Lines::Unclear:
        break;
    }
    if (result.quarterTurns == 2)
        std::swap(result.tally.risers, result.tally.droppers);
    return result;
}

cv::Mat Turned(const cv::Mat &picture, int quarterTurns)
{
    cv::Mat turned;
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        cv::rotate(picture, turned, cv::ROTATE_90_CLOCKWISE);
        return turned;
    case 2:
        cv::rotate(picture, turned, cv::ROTATE_180);
        return turned;
    case 3:
        cv::rotate(picture, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
        return turned;
    default:
        return picture;
    }
}

cv::Point2f UnturnedPoint(cv::Point2f p, cv::Size original, int quarterTurns)
{
    const float w = float(original.width), h = float(original.height);
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        return {p.y, h - p.x};
    case 2:
        return {w - p.x, h - p.y};
    case 3:
        return {w - p.y, p.x};
    default:
        return p;
    }
}

} // namespace pageorientation
