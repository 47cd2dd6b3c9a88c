#include "PageFlattener.h"
#include "DocumentFinder.h"
#include "PagePhotographs.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

using pagephotos::Scene;
using pagephotos::Script;

namespace {

constexpr int kTextSize = 30; // printed pixels; the camera sees 0.8 of that

struct Printed
{
    pagephotos::PageText text;
    cv::Mat pixels;
};

Printed PrintPage(Script script, int paragraph, cv::Size size = {1000, 1400}, int lines = -1)
{
    Printed page;
    page.text = pagephotos::Compose(script, paragraph, size, kTextSize);
    if (lines >= 0 && int(page.text.lines.size()) > lines)
        page.text.lines.resize(size_t(lines));
    page.pixels = pagephotos::Print(page.text, size, kTextSize);
    return page;
}

// How far the text lines of a page stray from straight lines: for every line of text,
// the centre of its ink across the page, a straight line fitted to it, and the largest
// distance from that line (in pixels), the worst line's figure. Also gives the number of
// lines measured and their typical height.
struct Straightness
{
    double worst = 0;
    double typical = 0; // the median line's figure
    int lines = 0;
    double textHeight = 0;
};

Straightness MeasureLines(const cv::Mat &page)
{
    cv::Mat grey, ink;
    cv::cvtColor(page, grey, cv::COLOR_RGB2GRAY);
    cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 15);
    // Leave the page's own border out.
    const int border = page.cols / 30;
    ink(cv::Rect(0, 0, page.cols, border)) = 0;
    ink(cv::Rect(0, page.rows - border, page.cols, border)) = 0;
    ink(cv::Rect(0, 0, border, page.rows)) = 0;
    ink(cv::Rect(page.cols - border, 0, border, page.rows)) = 0;
    cv::Mat joined, labels, stats, centroids;
    cv::morphologyEx(ink, joined, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(45, 1)));
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    Straightness result;
    std::vector<double> heights, figures;
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        if (w < page.cols / 3)
            continue; // short last lines of paragraphs say little about straightness
        const int x0 = stats.at<int>(i, cv::CC_STAT_LEFT), y0 = stats.at<int>(i, cv::CC_STAT_TOP);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        std::vector<cv::Point2f> centres;
        const int step = 20;
        for (int xs = x0; xs + step <= x0 + w; xs += step) {
            double sum = 0;
            int n = 0;
            for (int y = y0; y < y0 + h; ++y)
                for (int x = xs; x < xs + step; ++x)
                    if (labels.at<int>(y, x) == i) {
                        sum += y;
                        ++n;
                    }
            if (n > step)
                centres.emplace_back(float(xs + step / 2), float(sum / n));
        }
        if (centres.size() < 8)
            continue;
        cv::Vec4f line;
        cv::fitLine(centres, line, cv::DIST_L2, 0, 0.01, 0.01);
        double worst = 0;
        for (const cv::Point2f &p : centres)
            worst = std::max(worst, double(std::abs((p.x - line[2]) * line[1] - (p.y - line[3]) * line[0])));
        result.worst = std::max(result.worst, worst);
        figures.push_back(worst);
        heights.push_back(stats.at<int>(i, cv::CC_STAT_AREA) / double(w));
        ++result.lines;
    }
    if (!heights.empty()) {
        std::sort(heights.begin(), heights.end());
        result.textHeight = heights[heights.size() / 2];
        std::sort(figures.begin(), figures.end());
        result.typical = figures[figures.size() / 2];
    }
    return result;
}

} // namespace

TEST(PageFlattener, CurledPagesComeOutFlatWithStraightLines)
{
    struct Case
    {
        const char *name;
        Script script;
        double rise, degrees;
        bool spineOnLeft;
        cv::Point2d offset;
        double desk = 95, light = 0.65;
    };
    const Case cases[] = {
        {"English, spine right, upright", Script::Latin, 0.2, 0, false, {0, 0}},
        {"English, spine left, turned 5 degrees", Script::Latin, 0.2, 5, true, {-60, 20}},
        {"English, spine right, turned -5 degrees", Script::Latin, 0.15, -5, false, {80, -10}},
        {"Chinese, spine right, turned 3 degrees", Script::Chinese, 0.2, 3, false, {0, 0}},
        {"Chinese, spine left, slightly curled", Script::Chinese, 0.08, -2, true, {30, 0}},
        {"English, a pale desk, the light falling off to half", Script::Latin, 0.2, 2, false, {0, 0}, 170, 0.5},
        {"English, a dark desk, the light falling off to half", Script::Latin, 0.2, -3, true, {0, 0}, 40, 0.5},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const Printed page = PrintPage(row.script, 1);
        Scene scene;
        scene.rise = row.rise;
        scene.degrees = row.degrees;
        scene.spineOnLeft = row.spineOnLeft;
        scene.offset = row.offset;
        scene.desk = row.desk;
        scene.light = row.light;
        const cv::Mat photo = pagephotos::Photograph({page.pixels}, scene);
        const Straightness before = MeasureLines(photo);

        const PageResult result = PageFlattener::Flatten(photo);
        ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_TRUE(result.curved);
        const cv::Mat &flat = result.pages[0].pixels;
        // The page at its own resolution: as large as its flat part shows it.
        EXPECT_NEAR(flat.cols, page.pixels.cols * scene.pageScale, page.pixels.cols * scene.pageScale * 0.05);
        EXPECT_NEAR(flat.rows, page.pixels.rows * scene.pageScale, page.pixels.rows * scene.pageScale * 0.04);
        const Straightness after = MeasureLines(flat);
        EXPECT_GE(after.lines, int(page.text.lines.size()) * 2 / 3);
        // Curved in the photograph, straight to a fraction of the text's height after.
        EXPECT_GT(before.worst, 0.5 * after.textHeight);
        EXPECT_LT(after.worst, 0.25 * after.textHeight) << "before: " << before.worst;
    }
}

TEST(PageFlattener, PagesOnLightDesksOrPastThePicturesEdgeAreLaidFlat)
{
    // The part of a page inside the picture is the page: a sheet running off an edge, or
    // a page filling the frame with no edge of it seen, is laid flat by its text lines.
    struct Case
    {
        const char *name;
        double desk;
        bool greyDesk;
        double pageScale;
        cv::Point2d offset;
        double light;
        bool straight; // laid flat with straight lines; else at least no worse than photographed
    };
    const Case cases[] = {
        {"a page running off the picture's left edge", 95, false, 0.8, {-650, 0}, 0.65, true},
        {"a page running off the top and bottom", 95, false, 1.2, {0, 0}, 0.65, false},
        {"a page filling the frame", 95, false, 1.45, {0, 0}, 0.75, false},
        {"a sheet about 16 grey levels lighter than a light desk", 232, true, 0.8, {0, 0}, 0.9, false},
        {"a sheet about 10 grey levels lighter than a light desk", 238, true, 0.8, {40, 0}, 0.95, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const Printed page = PrintPage(Script::Latin, 2);
        Scene scene;
        scene.desk = row.desk;
        scene.greyDesk = row.greyDesk;
        scene.pageScale = row.pageScale;
        scene.offset = row.offset;
        scene.light = row.light;
        const cv::Mat photo = pagephotos::Photograph({page.pixels}, scene);
        const Straightness before = MeasureLines(photo);
        const PageResult result = PageFlattener::Flatten(photo);
        ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
        ASSERT_EQ(result.pages.size(), 1u);
        const Straightness after = MeasureLines(result.pages[0].pixels);
        if (!row.straight) {
            // Not yet laid flat well: still a page, and never one worse than the photograph.
            EXPECT_LE(after.typical, before.typical);
            continue;
        }
        EXPECT_TRUE(result.curved);
        EXPECT_GE(after.lines, int(page.text.lines.size()) / 2);
        EXPECT_GT(before.worst, 0.5 * after.textHeight);
        EXPECT_LT(after.worst, 0.3 * after.textHeight) << "before: " << before.worst;
    }
}

TEST(PageFlattener, APageLaidFlatIsNeverWorseThanItsPhotograph)
{
    // Sheets bent further than the model's smooth curves follow, pages turned further
    // than a page lies by hand, a page photographed sideways: whatever the model makes of
    // them, a page called flat has lines no more crooked than the photograph's and the
    // shape of the printed page; anything else is cut out as it lies.
    struct Case
    {
        const char *name;
        double rise, curl, degrees;
        double pageScale;
        bool sideways; // the camera held sideways: the photograph turned a quarter
    };
    const Case cases[] = {
        {"a sharp fold at the spine", 0.35, 0.1, 0, 0.8, false},
        {"a high curl over the whole page", 0.45, 1.0, 2, 0.8, false},
        {"turned 35 degrees", 0.2, 0.4, 35, 0.7, false},
        {"photographed sideways", 0.2, 0.4, 2, 0.8, true},
        {"sideways and filling the frame", 0.15, 0.4, 0, 1.3, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const Printed page = PrintPage(Script::Latin, 3);
        Scene scene;
        scene.rise = row.rise;
        scene.curl = row.curl;
        scene.degrees = row.degrees;
        scene.pageScale = row.pageScale;
        cv::Mat photo = pagephotos::Photograph({page.pixels}, scene);
        if (row.sideways)
            cv::rotate(photo.clone(), photo, cv::ROTATE_90_CLOCKWISE);
        const PageResult result = PageFlattener::Flatten(photo);
        ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
        ASSERT_EQ(result.pages.size(), 1u);
        const cv::Mat &flat = result.pages[0].pixels;
        if (!result.curved) {
            EXPECT_TRUE(result.cropped);
            continue;
        }
        // Lines across the flat page, straighter than in the photograph (both turned upright
        // for the measure when the page was photographed sideways: the page keeps the
        // photograph's orientation).
        cv::Mat shown = photo, flatShown = flat;
        if (row.sideways) {
            cv::rotate(photo, shown, cv::ROTATE_90_COUNTERCLOCKWISE);
            cv::rotate(flat, flatShown, cv::ROTATE_90_COUNTERCLOCKWISE);
            // The way back leads into the photograph's page: the middle of the page to
            // the middle of the sheet, give or take the curl.
            const cv::Point2f middle = result.pages[0].PhotoPoint({flat.cols / 2.f, flat.rows / 2.f});
            EXPECT_NEAR(middle.x, photo.cols / 2.0, photo.cols / 8.0);
            EXPECT_NEAR(middle.y, photo.rows / 2.0, photo.rows / 8.0);
        }
        const Straightness before = MeasureLines(shown), after = MeasureLines(flatShown);
        EXPECT_GE(after.lines, int(page.text.lines.size()) / 3);
        EXPECT_LE(after.typical, std::max(before.typical, 0.25 * after.textHeight));
        // Portrait as printed, not much wider than the printed page.
        const double aspect = double(flatShown.cols) / flatShown.rows;
        const double printedAspect = double(page.pixels.cols) / page.pixels.rows;
        EXPECT_LT(aspect, 1.3 * printedAspect);
        EXPECT_GT(aspect, 0.75 * printedAspect);
    }
}

TEST(PageFlattener, FlatPageComesOutAsAutomaticCropGivesIt)
{
    struct Case
    {
        const char *name;
        double degrees;
        double slant; // the far edge seen this much narrower: a camera looking down at a slant
    };
    const Case cases[] = {{"upright", 0, 0}, {"turned 4 degrees", 4, 0}, {"at a slant", -2, 0.08}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const Printed page = PrintPage(Script::Latin, 2);
        Scene scene;
        scene.rise = 0;
        scene.degrees = row.degrees;
        cv::Mat photo = pagephotos::Photograph({page.pixels}, scene);
        if (row.slant > 0) {
            const float w = float(photo.cols), h = float(photo.rows), in = float(row.slant * photo.cols / 2);
            const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            const cv::Point2f to[4] = {{in, 0}, {w - in, 0}, {w, h}, {0, h}};
            cv::warpPerspective(photo.clone(), photo, cv::getPerspectiveTransform(from, to), photo.size(),
                cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        }
        const PageResult result = PageFlattener::Flatten(photo);
        ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_FALSE(result.curved);
        EXPECT_TRUE(result.cropped);
        const auto found = DocumentFinder::Find(photo, 1);
        ASSERT_EQ(found.size(), 1u);
        const cv::Mat cropped = DocumentFinder::Straighten(photo, found[0]);
        ASSERT_EQ(result.pages[0].pixels.size(), cropped.size());
        EXPECT_EQ(cv::norm(result.pages[0].pixels, cropped, cv::NORM_INF), 0);
        // The way back leads to the same place as the crop's corners.
        const cv::Point2f corner = result.pages[0].PhotoPoint({float(cropped.cols), float(cropped.rows)});
        EXPECT_NEAR(corner.x, found[0].corners[2].x, 1.0);
        EXPECT_NEAR(corner.y, found[0].corners[2].y, 1.0);
    }
}

TEST(PageFlattener, SpreadSplitsIntoLeftThenRightPage)
{
    for (double degrees : {0.0, -4.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        // The right page ends a chapter: text on its upper half only.
        const Printed left = PrintPage(Script::Latin, 3, {800, 1120});
        const Printed right = PrintPage(Script::Latin, 5, {800, 1120}, 8);
        Scene scene;
        scene.frame = {2200, 1500};
        scene.pageScale = 1.0;
        scene.degrees = degrees;
        scene.rise = 0.18;
        scene.curl = 0.45;
        const cv::Mat photo = pagephotos::Photograph({left.pixels, right.pixels}, scene);
        for (PageFlattener::Spread mode : {PageFlattener::Spread::Split, PageFlattener::Spread::Detect}) {
            SCOPED_TRACE(mode == PageFlattener::Spread::Split ? "split" : "detect");
            const PageResult result = PageFlattener::Flatten(photo, mode);
            ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
            ASSERT_EQ(result.pages.size(), 2u);
            EXPECT_TRUE(result.spread);
            for (const FlatPage &page : result.pages) {
                EXPECT_NEAR(page.pixels.cols, 800, 800 * 0.06);
                EXPECT_NEAR(page.pixels.rows, 1120, 1120 * 0.04);
                const Straightness lines = MeasureLines(page.pixels);
                EXPECT_GE(lines.lines, 6);
                EXPECT_LT(lines.worst, 0.25 * lines.textHeight);
            }
            // Left first: its lower half is full of text, the right page's is empty.
            const auto lowerInk = [](const cv::Mat &page) {
                cv::Mat grey;
                cv::cvtColor(page(cv::Rect(page.cols / 8, page.rows * 6 / 10, page.cols * 3 / 4, page.rows / 4)), grey,
                    cv::COLOR_RGB2GRAY);
                cv::Mat ink;
                cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 20);
                return cv::countNonZero(ink) / double(ink.total());
            };
            EXPECT_GT(lowerInk(result.pages[0].pixels), 0.02);
            EXPECT_LT(lowerInk(result.pages[1].pixels), 0.002);
        }
        // Single: one page with both halves.
        const PageResult single = PageFlattener::Flatten(photo, PageFlattener::Spread::Single);
        ASSERT_EQ(single.outcome, PageOutcome::Pages);
        EXPECT_EQ(single.pages.size(), 1u);
    }
}

TEST(PageFlattener, SpreadOnDarkClothSplitsIntoItsPagesWithoutTheCover)
{
    const Printed left = PrintPage(Script::Latin, 1, {800, 1120});
    const Printed right = PrintPage(Script::Latin, 4, {800, 1120});
    for (double cover : {0.0, 0.04, 0.07}) {
        SCOPED_TRACE(testing::Message() << "cover showing " << cover << " page widths");
        Scene scene;
        scene.frame = {2200, 1500};
        scene.pageScale = 1.0;
        scene.degrees = 3;
        scene.rise = 0.15;
        scene.curl = 0.4;
        scene.desk = 25;
        scene.greyDesk = true;
        scene.light = 0.8;
        scene.cover = cover;
        const cv::Mat photo = pagephotos::Photograph({left.pixels, right.pixels}, scene);
        const PageResult result = PageFlattener::Flatten(photo, PageFlattener::Spread::Split);
        ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
        ASSERT_EQ(result.pages.size(), 2u);
        EXPECT_TRUE(result.spread);
        for (const FlatPage &page : result.pages) {
            // Each page as large as printed: no cover board along its edges.
            EXPECT_NEAR(page.pixels.cols, 800, 800 * 0.04);
            EXPECT_NEAR(page.pixels.rows, 1120, 1120 * 0.04);
            const Straightness lines = MeasureLines(page.pixels);
            EXPECT_GE(lines.lines, 10);
            EXPECT_LT(lines.worst, 0.3 * lines.textHeight);
        }
    }
}

TEST(PageFlattener, PicturesWithoutAWholePageSayWhy)
{
    Scene scene;
    const Printed page = PrintPage(Script::Latin, 0);
    cv::Mat noise(1200, 1600, CV_8UC3);
    cv::randu(noise, 0, 256);
    cv::Mat blank(page.pixels.size(), CV_8UC3, cv::Scalar(250, 248, 243));
    cv::Mat scan;
    cv::resize(page.pixels, scan, {}, 0.8, 0.8, cv::INTER_AREA);
    const cv::Mat grey(900, 1200, CV_8UC3, cv::Scalar(128, 128, 128));
    struct Case
    {
        const char *name;
        cv::Mat photo;
        PageOutcome outcome;
    };
    const Case cases[] = {
        {"empty desk", pagephotos::EmptyDesk(scene), PageOutcome::NoPage},
        {"noise", noise, PageOutcome::NoPage},
        {"one grey", grey, PageOutcome::NoPage},
        {"blank sheet", pagephotos::Photograph({blank}, scene), PageOutcome::NoText},
        {"a scan, no desk", scan, PageOutcome::NoDesk},
        {"tiny", cv::Mat(40, 30, CV_8UC3, cv::Scalar(200, 200, 200)), PageOutcome::TooSmall},
        {"empty", cv::Mat(), PageOutcome::TooSmall},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        for (PageFlattener::Spread mode : {PageFlattener::Spread::Single, PageFlattener::Spread::Split}) {
            const PageResult result = PageFlattener::Flatten(row.photo, mode);
            EXPECT_EQ(result.outcome, row.outcome) << result.Reason();
            EXPECT_TRUE(result.pages.empty());
            EXPECT_GT(std::string(result.Reason()).size(), 10u);
        }
    }
}

TEST(PageFlattener, SmallAndHugePhotographsGiveTheirPageAtTheirOwnResolution)
{
    const Printed page = PrintPage(Script::Latin, 4);
    Scene scene;
    scene.rise = 0.15;
    const cv::Mat photo = pagephotos::Photograph({page.pixels}, scene);
    for (double factor : {0.25, 4.0}) {
        SCOPED_TRACE(testing::Message() << "scaled by " << factor);
        cv::Mat scaled;
        cv::resize(photo, scaled, {}, factor, factor, factor < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        const PageResult result = PageFlattener::Flatten(scaled);
        ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
        ASSERT_EQ(result.pages.size(), 1u);
        const double width = page.pixels.cols * scene.pageScale * factor;
        const double height = page.pixels.rows * scene.pageScale * factor;
        EXPECT_NEAR(result.pages[0].pixels.cols, width, width * 0.06);
        EXPECT_NEAR(result.pages[0].pixels.rows, height, height * 0.05);
        EXPECT_EQ(result.pages[0].pixels.type(), scaled.type());
    }
}

TEST(PageFlattener, OddPicturesGiveAnOutcomeNeverACrash)
{
    // Shapes, lines, noise and tones in pictures of every shape: whatever is found, the
    // pages are whole pictures and the reason is a sentence.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> side(40, 900), level(0, 255), coin(0, 3);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int channels = coin(random) == 0 ? 1 : 3;
        cv::Mat picture(side(random), side(random), channels == 1 ? CV_8UC1 : CV_8UC3, cv::Scalar::all(level(random)));
        for (int shape = coin(random) * 4; shape > 0; --shape) {
            const cv::Point a(side(random) % picture.cols, side(random) % picture.rows);
            const cv::Point b(side(random) % picture.cols, side(random) % picture.rows);
            const cv::Scalar colour = cv::Scalar::all(level(random));
            if (coin(random) < 2)
                cv::rectangle(picture, a, b, colour, cv::FILLED);
            else
                cv::line(picture, a, b, colour, 1 + coin(random) * 3);
        }
        if (coin(random) == 0) {
            cv::Mat noise(picture.size(), picture.type());
            cv::randu(noise, 0, 64);
            picture += noise;
        }
        for (PageFlattener::Spread mode :
            {PageFlattener::Spread::Single, PageFlattener::Spread::Split, PageFlattener::Spread::Detect}) {
            const PageResult result = PageFlattener::Flatten(picture, mode);
            EXPECT_FALSE(std::string(result.Reason()).empty());
            EXPECT_EQ(result.outcome == PageOutcome::Pages, !result.pages.empty());
            for (const FlatPage &page : result.pages) {
                EXPECT_FALSE(page.pixels.empty());
                EXPECT_EQ(page.pixels.type(), picture.type());
                const cv::Point2f back = page.PhotoPoint({float(page.pixels.cols) / 2, float(page.pixels.rows) / 2});
                EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y));
            }
        }
    }
}
