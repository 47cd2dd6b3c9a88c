#include "pdf/PdfPageSize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double kA4W = 595.2756, kA4H = 841.8898;

TEST(PdfPageSize, PlacementFitsAndCentresThePictureOnEachPageSize)
{
    const struct Row
    {
        const char *what;
        int width, height, dpiX, dpiY;
        PdfPageSize size;
        double pageWidth, pageHeight, x, y, scale;
    } rows[] = {
        {"original: pixels as points", 2592, 1944, 200, 200, PdfPageSize::Original, 2592, 1944, 0, 0, 1},
        {"A4 portrait, the height limits by a hair", 2480, 3508, 300, 300, PdfPageSize::A4, kA4W, kA4H,
            (kA4W - 2480 * (kA4H / 3508)) / 2, 0, kA4H / 3508},
        {"A4 portrait, the width limits", 1000, 1200, 300, 300, PdfPageSize::A4, kA4W, kA4H, 0,
            (kA4H - 1200 * (kA4W / 1000)) / 2, kA4W / 1000},
        {"A4 turned for a landscape picture, the height limits", 2592, 1944, 200, 200, PdfPageSize::A4, kA4H, kA4W,
            (kA4H - 2592 * (kA4W / 1944)) / 2, 0, kA4W / 1944},
        {"a square picture stays on a portrait page", 1000, 1000, 96, 96, PdfPageSize::A4, kA4W, kA4H, 0,
            (kA4H - kA4W) / 2, kA4W / 1000},
        {"small pictures grow to the page", 10, 20, 96, 96, PdfPageSize::Letter, 612, 792, (612 - 10 * 39.6) / 2, 0,
            39.6},
        {"Letter landscape", 3000, 1000, 96, 96, PdfPageSize::Letter, 792, 612, 0, (612 - 1000 * 0.264) / 2, 0.264},
        {"by resolution: 300 DPI A4 scan", 2480, 3508, 300, 300, PdfPageSize::Resolution, 595.2, 841.92, 0, 0, 0.24},
        {"by resolution: none stated counts as 96", 960, 480, 0, -5, PdfPageSize::Resolution, 720, 360, 0, 0, 0.75},
        {"by resolution: unequal DPI keeps the pixels' shape", 200, 100, 100, 50, PdfPageSize::Resolution, 144, 144, 0,
            (144 - 100 * 0.72) / 2, 0.72},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const PdfPagePlacement p = PlacePictureOnPage(row.width, row.height, row.dpiX, row.dpiY, row.size);
        EXPECT_NEAR(p.pageWidth, row.pageWidth, 0.01);
        EXPECT_NEAR(p.pageHeight, row.pageHeight, 0.01);
        EXPECT_NEAR(p.x, row.x, 0.01);
        EXPECT_NEAR(p.y, row.y, 0.01);
        EXPECT_NEAR(p.scale, row.scale, 1e-6);
        // The picture never leaves its page.
        EXPECT_GE(p.x, -1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.x + row.width * p.scale, p.pageWidth + 1e-6);
        EXPECT_LE(p.y + row.height * p.scale, p.pageHeight + 1e-6);
    }
}

TEST(PdfPageSize, NamesAndNumbersRoundTripAndStrangeOnesAreRefusedOrOriginal)
{
    for (const PdfPageSize size : kPdfPageSizes) {
        SCOPED_TRACE(PdfPageSizeName(size).toStdString());
        EXPECT_EQ(PdfPageSizeOfName(PdfPageSizeName(size)), size);
        EXPECT_EQ(PdfPageSizeOfNumber(int(size)), size);
    }
    EXPECT_EQ(PdfPageSizeOfName(QStringLiteral("A4")), PdfPageSize::A4);
    EXPECT_EQ(PdfPageSizeOfName(QStringLiteral("dpi")), PdfPageSize::Resolution);
    EXPECT_FALSE(PdfPageSizeOfName(QStringLiteral("a5")).has_value());
    EXPECT_FALSE(PdfPageSizeOfName(QString()).has_value());
    EXPECT_EQ(PdfPageSizeOfNumber(-1), PdfPageSize::Original);
    EXPECT_EQ(PdfPageSizeOfNumber(4), PdfPageSize::Original);
}

} // namespace
