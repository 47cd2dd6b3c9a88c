/*
 * Checks the threshold chain of the barcode decoder: Otsu's threshold of a grey picture, the
 * thresholds that later passes derive from it, and the cut to black and white. Small tables pin
 * the edge cases, while a plain reference implementation and a byte-by-byte rule check the results
 * on larger or padded data. Pictures from random numbers use a fixed seed, so a failure repeats.
 */
#include "barcode/Binarization.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// The values come row by row without padding, at y * width + x; ScanLine finds the start of each
// row in the picture, whatever its stride.
imagekit::Picture GreyPicture(int width, int height, const std::vector<uint8_t> &values)
{
    imagekit::Picture picture(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.ScanLine(y)[x] = values[size_t(y * width + x)];
    return picture;
}

TEST(OtsuThreshold, Cases)
{
    struct Row
    {
        const char *name;
        int width, height;
        std::vector<uint8_t> values;
        int expected;
    };
    // The interior of the 4 x 4 two-level picture is the 2 x 2 block in the middle.
    const std::vector<Row> rows = {
        {"uniform grey gives 1", 5, 5, std::vector<uint8_t>(25, 128), 1},
        {"2 pixels high gives 160", 6, 2, std::vector<uint8_t>(12, 7), 160},
        {"2 pixels wide gives 160", 2, 6, std::vector<uint8_t>(12, 7), 160},
        {"1 x 1 gives 160", 1, 1, {200}, 160},
        {"two levels split at the lower one", 4, 4, {255, 255, 255, 255, 255, 40, 200, 255, 255, 40, 200, 255, 255, 255, 255, 255}, 40},
        {"the border is left out", 3, 3, {0, 0, 0, 0, 90, 0, 0, 0, 0}, 1},
        {"black and white", 4, 4, {9, 9, 9, 9, 9, 0, 255, 9, 9, 255, 0, 9, 9, 9, 9, 9}, 0},
    };
    // In the two-level row the interior is 40, 200, 40, 200. Any split from 40 to 199 separates
    // the same pixels and scores the same, so the lowest, 40, is expected. A single interior grey
    // has no split with pixels on both sides, hence 1.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const imagekit::Picture picture = GreyPicture(row.width, row.height, row.values);
        EXPECT_EQ(OtsuThreshold(picture), row.expected);
    }
    // A picture without pixels has no interior either and gets the same 160 as those under 3
    // pixels wide or high.
    EXPECT_EQ(OtsuThreshold(imagekit::Picture()), 160);
}

// Otsu's threshold the plain way: one histogram of the interior, then the best split.
int PlainOtsu(const imagekit::Picture &grey)
{
    std::vector<uint64_t> histogram(256, 0);
    for (int y = 1; y < grey.Height() - 1; ++y)
        for (int x = 1; x < grey.Width() - 1; ++x)
            ++histogram[grey.ScanLine(y)[x]];
    uint64_t total = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[size_t(i)];
        sum += uint64_t(i) * histogram[size_t(i)];
    }
    // Stays 1 when the interior holds a single grey, because then no split gets as far as a score.
    int best = 1;
    double bestScore = -1;
    uint64_t below = 0, belowSum = 0;
    for (int t = 0; t < 255; ++t) {
        below += histogram[size_t(t)];
        belowSum += uint64_t(t) * histogram[size_t(t)];
        // Nothing is at or below t yet, and the mean of the dark side would divide by zero.
        if (below == 0)
            continue;
        // The light side is empty now and stays so for each larger t.
        if (below == total)
            break;
        const double difference = double(belowSum) / double(below) - double(sum - belowSum) / double(total - below);
        // This is the variance between the two sides times the square of the pixel count. That
        // constant factor doesn't change which split is best.
        const double score = difference * difference * double(below) * double(total - below);
        // Strictly greater, so of equal scores the smallest t stays.
        if (score > bestScore) {
            bestScore = score;
            best = t;
        }
    }
    return best;
}

// The histogram is counted four pixels at a time and gathered every 4096 rows: widths
// around multiples of four and heights past 4096 rows must count every interior pixel
// once. The pixels are mostly one grey, with a darker and a lighter share whose sizes
// move the threshold.
TEST(OtsuThreshold, CountsEveryInteriorPixelOnce)
{
    // The interior is 2 smaller each way: 4099 rows leave 4097, one past the gathering step. Sizes
    // start at 3 x 3, because for an empty interior PlainOtsu returns 1 and not 160.
    const std::pair<int, int> sizes[] = {{3, 3}, {4, 7}, {5, 5}, {6, 9}, {7, 4}, {9, 33}, {10, 10}, {13, 4099}, {3, 4200}};
    std::mt19937 random(3);
    for (const auto &[width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        imagekit::Picture picture(width, height, 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned pick = random() % 10;
                // Six in ten pixels fall in 200 .. 207, three in ten in 40 .. 69, and the rest
                // take any byte. The border is filled the same way, so counting it by mistake can
                // shift the result.
                picture.ScanLine(y)[x] = uint8_t(pick < 6 ? 200 + random() % 8 : pick < 9 ? 40 + random() % 30 : random());
            }
        EXPECT_EQ(OtsuThreshold(picture), PlainOtsu(picture));
    }
}

TEST(OtsuThreshold, TiesKeepTheSmallerThreshold)
{
    // Three equally filled levels: splitting below the middle one or above it scores
    // the same, and the smaller split wins.
    std::vector<uint8_t> values(5 * 5, 0);
    // Splitting at 10 compares means 10 and 145 with 3 and 6 pixels; splitting at 100 compares 55
    // and 190 with 6 and 3. Both score 135 * 135 * 18.
    const uint8_t interior[9] = {10, 10, 10, 100, 100, 100, 190, 190, 190};
    int k = 0;
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x)
            values[size_t(y * 5 + x)] = interior[k++];
    EXPECT_EQ(OtsuThreshold(GreyPicture(5, 5, values)), 10);
}

TEST(PassThreshold, FollowsTheHalfOfOtsu)
{
    struct Row
    {
        int otsu;
        std::vector<int> expected;   // passes 1 .. 7
    };
    // Half of Otsu's value, rounded down, then steps of 10 to alternating sides: 127 gives 63, 53,
    // 73. A small value leads to negative thresholds, which must not be clamped.
    const std::vector<Row> rows = {
        {1, {0, -10, 10, -20, 20, -30, 30}},
        {160, {80, 70, 90, 60, 100, 50, 110}},
        {127, {63, 53, 73, 43, 83, 33, 93}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.otsu);
        // Pass 0 has no row entry. Each row lists seven values, so a larger kBarcodePassCount
        // needs longer rows, or the index runs past the end.
        for (int pass = 1; pass < kBarcodePassCount; ++pass)
            EXPECT_EQ(PassThreshold(pass, row.otsu), row.expected[size_t(pass - 1)]) << "pass " << pass;
    }
}

TEST(Binarize, ThresholdIsSignedAndStrict)
{
    struct Row
    {
        int threshold;
        std::vector<uint8_t> expected;
    };
    // 99, 100 and 101 lie around the threshold 100: a pixel equal to it turns black. With -10 even
    // a 0 turns white.
    const std::vector<uint8_t> source = {0, 1, 99, 100, 101, 255};
    const std::vector<Row> rows = {
        {100, {0, 0, 0, 0, 255, 255}},
        {0, {0, 255, 255, 255, 255, 255}},
        {-10, {255, 255, 255, 255, 255, 255}},
        {255, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.threshold);
        imagekit::Picture picture = GreyPicture(6, 1, source);
        ASSERT_TRUE(Binarize(picture, row.threshold));
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(picture.ScanLine(0)[x], row.expected[size_t(x)]) << "pixel " << x;
    }
}

TEST(Binarize, CopyMatchesInPlaceAndKeepsTheSourceAndPadding)
{
    // Two rows of 6 pixels padded to 8 bytes; the padding bytes carry 7 and 9.
    const std::vector<uint8_t> source = {0, 1, 99, 100, 101, 255, 7, 9, 254, 255, 128, 127, 3, 200, 7, 9};
    // The values outside 0 .. 255 catch a threshold squeezed into a byte: 256 would wrap to 0 and
    // -300 to 212.
    for (int threshold : {-300, -10, -1, 0, 1, 99, 100, 127, 254, 255, 256, 1000}) {
        SCOPED_TRACE(threshold);
        std::vector<uint8_t> inPlace = source;
        Binarize(inPlace.data(), 6, 2, 8, threshold);
        // 42 is neither a source byte nor a result of the cut, so a byte that BinarizeCopy fails
        // to write shows up.
        std::vector<uint8_t> copy(source.size(), 42);
        BinarizeCopy(source.data(), copy.data(), 6, 2, 8, threshold);
        EXPECT_EQ(copy, inPlace);
        for (size_t i = 0; i < source.size(); ++i) {
            // Bytes 6 and 7 of each 8-byte row are padding and must come through unchanged, even
            // in the copy.
            const bool padding = i % 8 >= 6;
            const int expected = padding ? source[i] : (int(source[i]) > threshold ? 255 : 0);
            EXPECT_EQ(copy[i], expected) << "byte " << i;
        }
    }
}

TEST(Binarize, LeavesColourPicturesAlone)
{
    imagekit::Picture colour(2, 2, 24);
    EXPECT_FALSE(Binarize(colour, 10));
    imagekit::Picture none;
    EXPECT_FALSE(Binarize(none, 10));
}

} // namespace
