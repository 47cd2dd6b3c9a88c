/*
 * Checks that nearest-neighbour stretching picks the right source pixel and makes no more of the
 * target than the view shows. The main cases stretch a tiny picture whose colours encode pixel
 * positions, then compare output pixels with the colour computed for the expected source position.
 * Output coordinates start at the corner of the visible part, not at the corner of the target box.
 * Boxes are given as left, top, right, bottom, with the last two exclusive.
 */
#include "viewer/NearestStretch.h"
#include "viewer/PreviewGeometry.h"

#include <gtest/gtest.h>

using preview::Box;

namespace {

// 4 x 2 pixels, each its own colour: (x, y) -> (10 + x, 20 + y, 30).
QImage Source(QImage::Format format)
{
    QImage rgb(4, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.setPixel(x, y, qRgb(10 + x, 20 + y, 30));
    if (format == QImage::Format_Indexed8) {
        QImage indexed(4, 2, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                table.append(rgb.pixel(x, y));
        // The table must be in place before the pixels are set, because QImage rejects an index
        // outside it. Each pixel has its own entry: (2, 1) gets index 6, colour (12, 21, 30).
        indexed.setColorTable(table);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                indexed.setPixel(x, y, uint(y * 4 + x));
        return indexed;
    }
    return rgb.convertToFormat(format);
}

// Must stay in step with the formula in Source, since the expected values come from here.
QRgb SourceColour(int x, int y)
{
    return qRgb(10 + x, 20 + y, 30);
}

} // namespace

TEST(NearestStretch, EachTargetPixelTakesTheSourcePixelUnderItsCentre)
{
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const QImage source = Source(format);
        // Doubled: every source pixel becomes a 2 x 2 block.
        const QImage doubled = preview::StretchNearest(source, Box(0, 0, 8, 4), Box(0, 0, 100, 100));
        ASSERT_EQ(doubled.size(), QSize(8, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(doubled.pixel(x, y), SourceColour(x / 2, y / 2)) << x << ", " << y;
        // Halved: target column x shows source column floor((x + 0.5) * 2) = 2x + 1.
        const QImage halved = preview::StretchNearest(source, Box(0, 0, 2, 1), Box(0, 0, 100, 100));
        ASSERT_EQ(halved.size(), QSize(2, 1));
        // Rows follow the same rule: floor(0.5 * 2) = 1, so the only row shows source row 1.
        EXPECT_EQ(halved.pixel(0, 0), SourceColour(1, 1));
        EXPECT_EQ(halved.pixel(1, 0), SourceColour(3, 1));
    }
}

TEST(NearestStretch, OnlyTheVisiblePartIsMade)
{
    const QImage source = Source(QImage::Format_RGB888);
    // Stretched to 400 x 200 (each source pixel 100 x 100) with the target starting
    // left of and above the view: the view shows from target column 150, row 60.
    const QRect target = Box(-150, -60, 250, 140);
    const QRect view = Box(0, 0, 120, 50);
    const QImage shown = preview::StretchNearest(source, target, view);
    ASSERT_EQ(shown.size(), QSize(120, 50));
    EXPECT_EQ(shown.pixel(0, 0), SourceColour(1, 0));
    // View pixel (49, 39) is target pixel (199, 99), the last of its source block; one step
    // diagonally reaches (200, 100), where column 2 and row 1 begin.
    EXPECT_EQ(shown.pixel(49, 39), SourceColour(1, 0));
    EXPECT_EQ(shown.pixel(50, 40), SourceColour(2, 1));
    EXPECT_EQ(shown.pixel(119, 49), SourceColour(2, 1));
    // A picture zoomed far past the view costs the view, not the zoomed size.
    const QImage huge = preview::StretchNearest(source, Box(-2000000, -1000000, 2000000, 1000000), view);
    EXPECT_EQ(huge.size(), QSize(120, 50));
    // Each source pixel is 1000000 wide and high here, and the view starts 2000000 across and
    // 1000000 down.
    EXPECT_EQ(huge.pixel(0, 0), SourceColour(2, 1));
    // Nothing visible: no picture.
    EXPECT_TRUE(preview::StretchNearest(source, Box(200, 0, 300, 50), view).isNull());
    // This box lies inside the view but has no area.
    EXPECT_TRUE(preview::StretchNearest(source, Box(10, 10, 10, 10), view).isNull());
    EXPECT_TRUE(preview::StretchNearest(QImage(), target, view).isNull());
}

TEST(NearestStretch, GreyAndAlphaPictures)
{
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 7;
    grey.scanLine(0)[1] = 250;
    const QImage shownGrey = preview::StretchNearest(grey, Box(0, 0, 4, 1), Box(0, 0, 4, 1));
    EXPECT_EQ(shownGrey.format(), QImage::Format_RGB32);
    // Columns 1 and 2 flank the boundary: 1.5 / 2 falls in source column 0, 2.5 / 2 in column 1.
    EXPECT_EQ(shownGrey.pixel(1, 0), qRgb(7, 7, 7));
    EXPECT_EQ(shownGrey.pixel(2, 0), qRgb(250, 250, 250));

    QImage alpha(1, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(200, 100, 0, 60));
    const QImage shownAlpha = preview::StretchNearest(alpha, Box(0, 0, 3, 3), Box(0, 0, 3, 3));
    EXPECT_EQ(shownAlpha.format(), QImage::Format_ARGB32) << "the view's white shows through";
    // Colour and alpha come through unblended.
    EXPECT_EQ(shownAlpha.pixel(2, 2), qRgba(200, 100, 0, 60));
}
