#include "viewer/PreviewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using preview::Box;

namespace {

std::string Text(const QRect &r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " + std::to_string(r.x() + r.width()) +
           ", " + std::to_string(r.y() + r.height()) + ")";
}

} // namespace

TEST(PreviewGeometry, FitCentresThePictureAlongItsShorterSide)
{
    const struct
    {
        QSize picture;
        QSize client;
        QRect fitted;
    } rows[] = {
        // Relatively taller than the client: full height, d = 400 * 4000 / 3000 = 533.
        {{4000, 3000}, {800, 400}, Box(133, 0, 666, 400)},
        // Relatively wider: full width, d = 800 * 1000 / 3000 = 266.
        {{3000, 1000}, {800, 400}, Box(0, 67, 800, 333)},
        // The same aspect as the client: full height (the "not wider" branch).
        {{1600, 800}, {800, 400}, Box(0, 0, 800, 400)},
        // A portrait page in a landscape view, and a thin strip.
        {{2480, 3508}, {800, 400}, Box(259, 0, 541, 400)},
        {{1, 1000}, {800, 400}, Box(400, 0, 400, 400)},
        // Smaller than the view: it is enlarged, too.
        {{40, 30}, {800, 400}, Box(133, 0, 666, 400)},
        // Nothing to fit into, or nothing to fit.
        {{4000, 3000}, {0, 0}, QRect()},
        {{4000, 3000}, {800, 0}, QRect()},
        {{0, 0}, {800, 400}, QRect()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.picture.width() << "x" << row.picture.height() << " in "
                                        << row.client.width() << "x" << row.client.height());
        EXPECT_EQ(Text(preview::FitRect(row.picture, row.client)), Text(row.fitted));
    }
}

TEST(PreviewGeometry, ZoomScaleIsAGeometricStepOf109)
{
    EXPECT_EQ(preview::ZoomScale(100), 1.0f);
    EXPECT_FLOAT_EQ(preview::ZoomScale(101), 1.09f);
    EXPECT_FLOAT_EQ(preview::ZoomScale(99), 1.0f / 1.09f);
    EXPECT_NEAR(preview::ZoomScale(110), 2.367, 0.001);
    EXPECT_NEAR(preview::ZoomScale(200), 5529.0, 1.0);
    EXPECT_NEAR(preview::ZoomScale(0), 0.00018, 0.000005);
}

TEST(PreviewGeometry, ZoomedPictureIsCentredAndScrollsOnlyWhereItIsLarger)
{
    // The fitted 4000 x 3000 picture in an 800 x 400 view whose bars are 17 pixels thick.
    const QRect fitted = Box(133, 0, 666, 400);
    const QSize window(800, 400);
    const QSize bars(17, 17);
    const struct
    {
        int zoom;
        QRect display;
        int hExtent;
        int vExtent;
    } rows[] = {
        {100, Box(133, 0, 666, 400), 0, 0},
        // 533 x 400 * 1.09 = 580 x 436: taller than the view, so the vertical bar shows
        // and the picture is centred in the 783 pixels left beside it.
        {101, Box(101, -18, 681, 418), 0, 36},
        // Smaller than fitted: no bars, centred.
        {99, Box(156, 17, 644, 383), 0, 0},
        // 1.09^10: 1261 x 946, larger both ways; each bar takes its room from the other
        // direction.
        {110, Box(-239, -281, 1022, 664), 478, 562},
        // The smallest index shrinks the picture to nothing.
        {0, Box(400, 200, 400, 200), 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "zoom " << row.zoom);
        const preview::ZoomLayout layout = preview::ZoomedLayout(fitted, row.zoom, window, bars);
        EXPECT_EQ(Text(layout.display), Text(row.display));
        EXPECT_EQ(layout.hExtent, row.hExtent);
        EXPECT_EQ(layout.vExtent, row.vExtent);
    }
}

TEST(PreviewGeometry, ABarNeverHidesThePicturesEdge)
{
    // Zoomed just wider than the view but not taller: the horizontal bar takes 17 rows,
    // and the picture, 390 high, now needs the vertical bar as well.
    const QRect fitted = Box(0, 15, 800, 385); // 800 x 370
    for (int zoom = 101; zoom <= 140; ++zoom) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        const preview::ZoomLayout layout = preview::ZoomedLayout(fitted, zoom, QSize(800, 400), QSize(17, 17));
        const int cw = 800 - (layout.vExtent > 0 ? 17 : 0);
        const int ch = 400 - (layout.hExtent > 0 ? 17 : 0);
        // Scrolled to either end, the picture's edge meets the client's edge (within the
        // pixel that halving an odd extent loses), never under a bar.
        if (layout.hExtent > 0) {
            const int atStart = layout.display.left() + preview::PanOffset(layout.hExtent, 0);
            const int atEnd = layout.display.left() + preview::PanOffset(layout.hExtent, layout.hExtent);
            EXPECT_GE(atStart, 0);
            EXPECT_LE(atStart, 1);
            EXPECT_LE(atEnd + layout.display.width(), cw);
            EXPECT_GE(atEnd + layout.display.width(), cw - 1);
        }
        if (layout.vExtent > 0) {
            const int atStart = layout.display.top() + preview::PanOffset(layout.vExtent, 0);
            const int atEnd = layout.display.top() + preview::PanOffset(layout.vExtent, layout.vExtent);
            EXPECT_GE(atStart, 0);
            EXPECT_LE(atStart, 1);
            EXPECT_LE(atEnd + layout.display.height(), ch);
            EXPECT_GE(atEnd + layout.display.height(), ch - 1);
        }
        EXPECT_EQ(layout.hExtent, std::max(0, layout.display.width() - cw));
        EXPECT_EQ(layout.vExtent, std::max(0, layout.display.height() - ch));
    }
}

TEST(PreviewGeometry, PanOffsetIsZeroInTheMiddleOfTheRange)
{
    EXPECT_EQ(preview::PanOffset(36, 18), 0);
    EXPECT_EQ(preview::PanOffset(36, 0), 18);
    EXPECT_EQ(preview::PanOffset(36, 36), -18);
    EXPECT_EQ(preview::PanOffset(37, 18), 0);
    EXPECT_EQ(preview::PanOffset(0, 0), 0);
}

TEST(PreviewGeometry, ScrollRequests)
{
    using R = CCommonWnd::ScrollRequest;
    const struct
    {
        R request;
        int pos;
        int track;
        int expected;
    } rows[] = {
        {R::LineUp, 50, 0, 40},     {R::LineDown, 50, 0, 60},  {R::LineUp, 5, 0, 0},
        {R::LineDown, 95, 0, 100},  {R::LineUp, 0, 0, 0},      {R::LineDown, 100, 0, 100},
        {R::PageUp, 50, 0, 50},     {R::PageDown, 50, 0, 50},  {R::EndScroll, 50, 0, 50},
        {R::ThumbTrack, 50, 73, 73}, {R::ThumbPosition, 50, 12, 12}, {R::ThumbTrack, 50, 500, 100},
        {R::Top, 50, 0, 0},         {R::Bottom, 50, 0, 100},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "request " << int(row.request) << " from " << row.pos);
        EXPECT_EQ(preview::ScrollTarget(row.request, row.pos, 0, 100, row.track), row.expected);
    }
}

TEST(PreviewGeometry, DraggingMovesThePictureWithTheMouseWithinTheRange)
{
    // The mouse moving down (y grows) lowers the position, which moves the picture down.
    EXPECT_EQ(preview::DragTarget(18, 100, 110, 36), 8);
    EXPECT_EQ(preview::DragTarget(18, 110, 100, 36), 28);
    EXPECT_EQ(preview::DragTarget(18, 100, 150, 36), 0);
    EXPECT_EQ(preview::DragTarget(18, 150, 100, 36), 36);
    EXPECT_EQ(preview::DragTarget(0, 10, 0, 0), 0);
}

TEST(PreviewGeometry, WheelNotchesAreSteps)
{
    const struct
    {
        const char *name;
        std::vector<int> deltas;
        std::vector<int> steps;
    } rows[] = {
        {"classic wheel", {120, 120, -120}, {1, 1, -1}},
        {"one large turn is one step", {480, -360}, {1, -1}},
        {"high-resolution wheel", {15, 15, 15, 15, 15, 15, 15, 15, 15}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"touchpad gesture edges", {0, 0, -120, 0}, {0, 0, -1, 0}},
        {"a turn back starts afresh", {100, -60, -60, 100}, {0, 0, -1, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        preview::WheelSteps wheel;
        std::vector<int> steps;
        for (const int delta : row.deltas)
            steps.push_back(wheel.Add(delta));
        EXPECT_EQ(steps, row.steps);
    }
}
