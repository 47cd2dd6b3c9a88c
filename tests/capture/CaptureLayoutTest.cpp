/*
 * Checks the rectangles computed for the capture window against exact pixel values, passing plain
 * rectangles in, so that no window has to be opened.
 */
#include "capture/CaptureLayout.h"

#include <gtest/gtest.h>

TEST(CaptureLayout, PreviewStripAndPanelShareTheInnerArea)
{
    struct Row
    {
        int windowWidth, windowHeight;
        QRect preview, thumbnails, panel;
    };
    // Inner areas of a framed window with a 32-pixel bar: (1, 33) to (width - 1, height - 1).
    const Row rows[] = {
        {1202, 800, {1, 33, 620, 766}, {620, 33, 180, 766}, {800, 33, 400, 766}},
        {582, 400, {1, 33, 0, 366}, {0, 33, 180, 366}, {180, 33, 400, 366}},
        // Narrower than 580: the preview keeps 100 pixels and the strip has no room.
        {402, 400, {1, 33, 100, 366}, {100, 33, -100, 366}, {0, 33, 400, 366}},
        {300, 400, {1, 33, 100, 366}, {100, 33, -202, 366}, {-102, 33, 400, 366}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.windowWidth << " x " << r.windowHeight);
        // A QRect built from two corners includes both, so a 1202-pixel window gives columns 1 to
        // 1200, a width of 1200. Panel 400 and strip 180 leave 620 for the preview. At a width of
        // 298 the panel starts at 298 - 400 = -102, and the strip, from 100 to there, gets -202.
        const QRect inner(QPoint(1, 33), QPoint(r.windowWidth - 2, r.windowHeight - 2));
        const CaptureLayout layout = ComputeCaptureLayout(inner, false);
        EXPECT_EQ(layout.preview, r.preview);
        EXPECT_EQ(layout.panel, r.panel);
        EXPECT_EQ(layout.thumbnails, r.thumbnails);
    }
}

TEST(CaptureLayout, FullScreenGivesEverythingToThePreview)
{
    // Without the bar the inner area of a 1920 x 1080 window is (1, 1) to (1919, 1079).
    const CaptureLayout layout = ComputeCaptureLayout(QRect(QPoint(1, 1), QPoint(1918, 1078)), true);
    EXPECT_EQ(layout.preview, QRect(1, 1, 1919, 1078));
    EXPECT_TRUE(layout.thumbnails.isEmpty());
    EXPECT_EQ(layout.thumbnails.topLeft(), QPoint(0, 0));
    EXPECT_TRUE(layout.panel.isEmpty());
}

TEST(CaptureLayout, FirstPlaceIsTheMiddleOfTheWorkArea)
{
    struct Row
    {
        QRect work, expected;
    };
    // The expected edges lie at one and nine tenths of each side, cut to whole pixels: 1366 gives
    // 136 and 1229, so a width of 1093, and the top is 28 + 74 = 102.
    const Row rows[] = {
        {{0, 0, 1920, 1040}, {192, 104, 1536, 832}},
        {{0, 28, 1366, 740}, {136, 102, 1093, 592}},
        {{0, 0, 801, 601}, {80, 60, 640, 480}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.work.width() << " x " << r.work.height());
        EXPECT_EQ(InitialCaptureWindowRect(r.work), r.expected);
    }
}
