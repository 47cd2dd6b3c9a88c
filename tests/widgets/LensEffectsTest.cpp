/*
 * Runs BulgeImage and PinchImage on small generated pictures and compares the results pixel by
 * pixel with the source. Colour depends on position, so expected values can be read back from the
 * source at a computed column. The tests cover the edge of the affected circle, the sampling
 * distance, three pixel formats, and out-of-range or empty input.
 */
#include "imagekit/Picture.h"
#include "widgets/LensEffects.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A picture whose every pixel is different, so any moved pixel shows.
imagekit::Picture Pattern(int w, int h, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    // QImage does not initialise its pixels, so the loops write the whole area. 7 and 11 are odd,
    // so red repeats only after 256 columns and green only after 256 rows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x * y) % 256, 200));
    return imagekit::Picture(image);
}

bool InCircle(int x, int y, int cx, int cy, double r)
{
    return std::hypot(x - cx, y - cy) <= r;
}

} // namespace

TEST(LensEffects, OnlyTheCircleChangesAndTheBulgeKeepsItsCentre)
{
    struct Case
    {
        const char *name;
        bool bulge;
        int radius, cx, cy;
        // Pixels farther than this from the centre must stay unchanged. It is 12, the distance to
        // column 0, for the bulge past the left edge, and 8, the distance to row 0, for the pinch
        // past the top.
        double effectiveRadius;
    };
    const Case cases[] = {
        {"bulge in the middle", true, 10, 20, 15, 10},
        {"bulge with a radius past the left edge", true, 30, 12, 20, 12},
        {"pinch in the middle", false, 10, 20, 15, 10},
        {"pinch with a radius past the top edge", false, 30, 25, 8, 8},
    };
    const imagekit::Picture source = Pattern(40, 30);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        imagekit::Picture result;
        ASSERT_TRUE(c.bulge ? BulgeImage(source, result, c.radius, c.cx, c.cy)
                            : PinchImage(source, result, c.radius, c.cx, c.cy));
        ASSERT_EQ(result.Width(), 40);
        ASSERT_EQ(result.Height(), 30);
        int changed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool same = result.View().pixel(x, y) == source.View().pixel(x, y);
                if (!InCircle(x, y, c.cx, c.cy, c.effectiveRadius)) {
                    // ASSERT leaves the test at the first stray pixel instead of reporting up to
                    // 1200 of them.
                    ASSERT_TRUE(same) << "pixel " << x << "," << y << " outside the circle changed";
                }
                changed += !same;
            }
        EXPECT_GT(changed, 0) << "the lens does something inside";
        if (c.bulge) {
            EXPECT_EQ(result.View().pixel(c.cx, c.cy), source.View().pixel(c.cx, c.cy));
        }
    }
}

TEST(LensEffects, BulgeTakesPixelsFromNearerTheCentre)
{
    const imagekit::Picture source = Pattern(41, 41);
    imagekit::Picture result;
    ASSERT_TRUE(BulgeImage(source, result, 20, 20, 20));
    // At half the radius the source sits at (1/2)^0.2 of the distance: 10 -> 8.7 -> 8.
    const int d = static_cast<int>(std::floor(20 + 10 * std::pow(0.5, 0.2)));
    EXPECT_EQ(result.View().pixel(30, 20), source.View().pixel(d, 20));
    // On the rim the pixel is its own source.
    EXPECT_EQ(result.View().pixel(40, 20), source.View().pixel(40, 20));
}

TEST(LensEffects, WholePixelsMoveInEveryDepth)
{
    // 21 pixels take 21, 84 and 63 bytes; QImage aligns rows to four bytes, so the 8-bit and
    // 24-bit rows end in padding.
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(format);
        const imagekit::Picture source = Pattern(21, 21, format);
        imagekit::Picture bulged, pinched;
        EXPECT_TRUE(BulgeImage(source, bulged, 8, 10, 10));
        EXPECT_TRUE(PinchImage(source, pinched, 8, 10, 10));
        EXPECT_EQ(bulged.View().format(), source.View().format());
        EXPECT_EQ(pinched.View().format(), source.View().format());
        // Column 14 is half the radius from the centre: 10 + 4 * 0.87 = 13.48, so source column
        // 13.
        const int d = static_cast<int>(std::floor(10 + 4 * std::pow(0.5, 0.2)));
        EXPECT_EQ(bulged.View().pixel(14, 10), source.View().pixel(d, 10));
    }
}

TEST(LensEffects, BadInputGivesACopyOrNothingAndNeverCrashes)
{
    const imagekit::Picture source = Pattern(10, 8);
    struct Case
    {
        const char *name;
        int radius, cx, cy;
    };
    const Case cases[] = {
        {"centre far outside", 5, 500, 400}, {"negative centre", 5, -3, -3}, {"zero radius", 0, 5, 4},
        {"negative radius", -7, 5, 4},       {"huge radius", 1 << 30, 5, 4}, {"centre on the far edge", 9, 9, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        imagekit::Picture out;
        // The return value is left open for these inputs; the output must have the source's width
        // either way.
        BulgeImage(source, out, c.radius, c.cx, c.cy);
        EXPECT_EQ(out.Width(), 10);
        PinchImage(source, out, c.radius, c.cx, c.cy);
        EXPECT_EQ(out.Width(), 10);
    }
    imagekit::Picture empty, out;
    EXPECT_FALSE(BulgeImage(empty, out, 5, 2, 2));
    EXPECT_FALSE(out.IsValid());
    EXPECT_FALSE(PinchImage(empty, out, 5, 2, 2));
}
