/*
 * Draws sheets with known size, place and angle on an artificial desk, then checks that finding,
 * straightening and filtering give back what was drawn. The finder tests run from a picture to
 * corner sets and on to the straightened page, so a wrong corner order would show up as a
 * misplaced marker. The filter tests dim one side of the picture first, because a method with one
 * fixed threshold would pass under even light. The JPEG test covers reduced decoding and refusal
 * of bad data. No state is shared between the tests.
 */
#include "DocumentFinder.h"
#include "Frame.h"
#include "ImageFilters.h"
#include "TestScenes.h"
#include "core/JpegCodec.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>

using testscenes::Sheet;

namespace {

// Averages the channels with equal weight, so the result is a plain mean and not a luminance.
double MeanGrey(const cv::Mat &picture, const cv::Rect &rect)
{
    // Intersecting with the picture's own rectangle keeps a probe that runs over the edge from
    // throwing. A probe wholly outside becomes empty and reads as 0, which counts as dark.
    const cv::Scalar mean = cv::mean(picture(rect & cv::Rect(0, 0, picture.cols, picture.rows)));
    return picture.channels() == 1 ? mean[0] : (mean[0] + mean[1] + mean[2]) / 3;
}

} // namespace

TEST(DocumentFinder, StraightensATurnedPageUprightAtItsTrueSize)
{
    // Turns in both directions are covered, since a sign error in the angle would pass at 0
    // degrees.
    for (double degrees : {-10.0, -4.0, 0.0, 6.0, 10.0}) {
        for (bool uneven : {false, true}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees" << (uneven ? ", uneven light" : ""));
            Sheet page;
            page.degrees = degrees;
            cv::Mat desk = testscenes::Desk({1600, 1200}, {page});
            if (uneven)
                testscenes::UnevenLight(desk, 0.6);
            // The shading goes on before the search, so the page edges must be found at reduced
            // contrast too.
            const auto found = DocumentFinder::Find(desk, 1);
            ASSERT_EQ(found.size(), 1u);
            const cv::Mat straight = DocumentFinder::Straighten(desk, found[0]);
            // A 2% margin allows for corners found a few pixels off, yet still catches width and
            // height being swapped.
            EXPECT_NEAR(straight.cols, page.size.width, page.size.width * 0.02);
            EXPECT_NEAR(straight.rows, page.size.height, page.size.height * 0.02);
            // Upright: the marker is at the top left, nothing dark at the bottom right.
            const int w = straight.cols, h = straight.rows;
            // The probe is drawn in by 8 pixels on each side so that a small warping error does
            // not mix paper into the marker. For a page 800 wide it starts at x = 88 and is 84
            // wide.
            EXPECT_LT(MeanGrey(straight, cv::Rect(w / 10 + 8, h / 12 + 8, w / 8 - 16, w / 8 - 16)), 90);
            // The same square mirrored to the opposite corner: a page straightened upside down
            // would have its marker here.
            EXPECT_GT(MeanGrey(straight, cv::Rect(w - w / 10 - w / 8 + 8, h - h / 12 - w / 8 + 8, w / 8 - 16, w / 8 - 16)),
                      uneven ? 120 : 200);
            // No desk left along the edges.
            EXPECT_GT(MeanGrey(straight, cv::Rect(w / 4, 3, w / 2, 4)), uneven ? 120 : 200);
            // Strips 4 pixels thick, starting 3 pixels in, along the top and left edges: desk left
            // over from corners set too far out would darken them.
            EXPECT_GT(MeanGrey(straight, cv::Rect(3, h / 4, 4, h / 2)), uneven ? 120 : 200);
        }
    }
}

TEST(DocumentFinder, FindsNothingWithoutADocumentOnTheDesk)
{
    // The desk's own texture and shading must not be taken for a sheet, even with room for two
    // results.
    const cv::Mat emptyDesk = testscenes::Desk({800, 600}, {});
    EXPECT_TRUE(DocumentFinder::Find(emptyDesk, 2).empty());
    // A page filling the whole view is not a document lying on a desk.
    Sheet whole;
    whole.size = {800, 600};
    whole.centre = {400, 300};
    EXPECT_TRUE(DocumentFinder::Find(testscenes::Desk({800, 600}, {whole}), 1).empty());
    // Too small to be a document.
    Sheet scrap;
    // 60 x 40 is 2400 pixels, or 0.5% of the 800 x 600 view.
    scrap.size = {60, 40};
    scrap.centre = {400, 300};
    EXPECT_TRUE(DocumentFinder::Find(testscenes::Desk({800, 600}, {scrap}), 1).empty());
    // An empty picture and one of 8 x 8 pixels must give an empty result and not an OpenCV
    // exception.
    EXPECT_TRUE(DocumentFinder::Find(cv::Mat(), 1).empty());
    EXPECT_TRUE(DocumentFinder::Find(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(255)), 1).empty());
}

TEST(DocumentFinder, FindsTheTwoLargestDocumentsLargestFirst)
{
    Sheet front, back, note;
    front.size = {540, 340};
    front.centre = {420, 600};
    front.degrees = 3;
    back.size = {500, 320};
    back.centre = {1180, 580};
    back.degrees = -5;
    // 150 x 110 is about 0.86% of the 1600 x 1200 view. It stays out under the default limit and
    // comes in when the last call passes 0.005.
    note.size = {150, 110}; // a small slip of paper: a document only when small ones count
    note.centre = {800, 1050};
    const cv::Mat desk = testscenes::Desk({1600, 1200}, {front, back, note});
    const auto found = DocumentFinder::Find(desk, 2);
    ASSERT_EQ(found.size(), 2u);
    // The front sheet covers 183600 pixels and the back one 160000, so the order by area is clear
    // even with some error in the corners. The centres tell which sheet is which.
    EXPECT_NEAR(found[0].Centre().x, 420, 10);
    EXPECT_NEAR(found[1].Centre().x, 1180, 10);
    EXPECT_GT(found[0].area, found[1].area);
    // The count is an upper limit: asking for three does not bring in the slip.
    EXPECT_EQ(DocumentFinder::Find(desk, 3).size(), 2u);
    EXPECT_EQ(DocumentFinder::Find(desk, 3, 0.005).size(), 3u);
}

TEST(DocumentFinder, OrdersCornersFromTopLeftClockwise)
{
    // One quadrilateral in three orders: already clockwise, with the sides crossing, and
    // anticlockwise from the bottom left. No side is exactly level, so the ordering can't lean on
    // equal coordinates.
    const std::vector<std::vector<cv::Point2f>> inputs = {
        {{10, 10}, {100, 12}, {98, 200}, {8, 190}},
        {{98, 200}, {10, 10}, {8, 190}, {100, 12}},
        {{8, 190}, {98, 200}, {100, 12}, {10, 10}},
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto c = DocumentFinder::OrderCorners(inputs[i]);
        // Exact comparison works because the corners are only rearranged, never recomputed.
        EXPECT_EQ(c[0], cv::Point2f(10, 10));
        EXPECT_EQ(c[1], cv::Point2f(100, 12));
        EXPECT_EQ(c[2], cv::Point2f(98, 200));
        EXPECT_EQ(c[3], cv::Point2f(8, 190));
    }
}

TEST(ImageFilters, ColourModes)
{
    Sheet page;
    page.size = {600, 800};
    page.centre = {400, 450};
    cv::Mat photo = testscenes::Desk({800, 900}, {page});
    testscenes::UnevenLight(photo, 0.35); // the right side gets a third of the light

    const cv::Mat colour = imagefilters::ApplyColourMode(photo, imagefilters::kColour);
    EXPECT_EQ(colour.type(), CV_8UC3);
    const cv::Mat grey = imagefilters::ApplyColourMode(photo, imagefilters::kGrey);
    ASSERT_EQ(grey.type(), CV_8UC1);
    // The indices are row, then column, and the point lies on the page, which covers x 100 to 700.
    // Green stands in for the grey value, with 6 levels of room for the channel mix.
    EXPECT_NEAR(grey.at<uint8_t>(450, 150), photo.at<cv::Vec3b>(450, 150)[1], 6);

    const cv::Mat bw = imagefilters::ApplyColourMode(photo, imagefilters::kBlackWhite);
    ASSERT_EQ(bw.type(), CV_8UC1);
    // The mask marks pixels that are neither 0 nor 255, so any grey left by smoothing is counted.
    EXPECT_EQ(cv::countNonZero((bw != 0) & (bw != 255)), 0) << "only black and white";
    // Paper is white and text black at both ends of the light, where one global
    // threshold could not serve both.
    const cv::Mat printed = testscenes::Printed(page);
    // The text's place is searched for in the unshaded print, so the test does not depend on the
    // layout; -1 means no ink was met.
    int textRow = -1;
    for (int y = 200; y < printed.rows && textRow < 0; ++y)
        if (printed.at<cv::Vec3b>(y, 300)[0] < 100)
            textRow = y;
    ASSERT_GE(textRow, 0);
    // The page top is at 450 - 400 = 50 on the desk. The extra 4 rows step into the stroke: ink
    // first met at row 210 is probed at 264, and the paper at 250, ten rows above the ink.
    const int deskY = 450 - page.size.height / 2 + textRow + 4;
    for (int x : {170, 440}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(bw.at<uint8_t>(deskY, x), 0) << "text";
        EXPECT_EQ(bw.at<uint8_t>(deskY - 14, x), 255) << "paper between lines";
    }
    EXPECT_EQ(imagefilters::ApplyColourMode(photo, 7).type(), CV_8UC3) << "an unknown mode keeps colour";
}

TEST(ImageFilters, RemoveBackgroundWhitensThePaperAndKeepsInkAndPictures)
{
    Sheet page;
    page.size = {1000, 760};
    page.centre = {500, 380};
    page.colour = cv::Scalar(215, 205, 180); // yellowish recycled paper
    cv::Mat photo = testscenes::Printed(page);
    cv::rectangle(photo, cv::Rect(600, 450, 300, 220), cv::Scalar(200, 40, 40), cv::FILLED); // a red picture
    testscenes::UnevenLight(photo, 0.6);

    const cv::Mat clean = imagefilters::RemoveBackground(photo);
    ASSERT_EQ(clean.size(), photo.size());
    ASSERT_EQ(clean.type(), CV_8UC3);
    // Left, middle and right of the top margin, to follow the paper across the change of light.
    for (int x : {40, 500, 960}) {
        SCOPED_TRACE(x);
        // The lowest channel decides. Blue starts at 180 even before the shading, so reaching 245
        // shows that the tint has gone as well as the shadow.
        const cv::Vec3b paper = clean.at<cv::Vec3b>(20, x);
        EXPECT_GE(std::min({paper[0], paper[1], paper[2]}), 245);
    }
    // Text stays dark on both sides.
    for (int x : {150, 800}) {
        SCOPED_TRACE(x);
        int darkest = 255;
        // The darkest pixel in a band of 60 rows is enough, so the exact row of a text line need
        // not be known.
        for (int y = 200; y < 260; ++y)
            darkest = std::min<int>(darkest, clean.at<cv::Vec3b>(y, x)[1]);
        EXPECT_LT(darkest, 90);
    }
    // The middle of the red rectangle, far from its edges. Whitening it like paper would close the
    // gap between red and green, which was 160 before shading.
    const cv::Vec3b red = clean.at<cv::Vec3b>(560, 750);
    EXPECT_GT(int(red[0]), int(red[1]) + 80) << "the picture keeps its colour";
    EXPECT_LT(red[1], 150);
}

TEST(JpegFrame, DecodesAtReducedScaleAndRefusesDamagedData)
{
    // Odd sides show the rounding: 101 x 75 at a half is 50.5 x 37.5 and must come out as 51 x 38,
    // rounded up.
    cv::Mat picture(75, 101, CV_8UC3, cv::Scalar(10, 200, 30));
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpegFrame(picture, 90, jpeg));
    int w = 0, h = 0;
    ASSERT_TRUE(core::ReadJpegSize(jpeg.data(), jpeg.size(), w, h));
    EXPECT_EQ(cv::Size(w, h), cv::Size(101, 75));
    const std::pair<int, cv::Size> scales[] = {{1, {101, 75}}, {2, {51, 38}}, {4, {26, 19}}, {8, {13, 10}}};
    for (const auto &[denom, size] : scales) {
        SCOPED_TRACE(denom);
        cv::Mat decoded;
        ASSERT_TRUE(DecodeJpegFrame(jpeg.data(), jpeg.size(), denom, decoded));
        EXPECT_EQ(decoded.size(), size);
        // The picture has one flat colour, so only the loss from JPEG coding can move green away
        // from 200.
        EXPECT_NEAR(decoded.at<cv::Vec3b>(decoded.rows / 2, decoded.cols / 2)[1], 200, 6);
    }
    cv::Mat out;
    EXPECT_FALSE(DecodeJpegFrame(jpeg.data(), jpeg.size(), 3, out)) << "not a scale the decoder has";
    EXPECT_FALSE(DecodeJpegFrame(nullptr, 0, 1, out));
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::vector<uint8_t> noise(4000);
    std::mt19937 random(7);
    for (auto &b : noise)
        b = uint8_t(random());
    EXPECT_FALSE(DecodeJpegFrame(noise.data(), noise.size(), 1, out));
    noise[0] = 0xff, noise[1] = 0xd8, noise[2] = 0xff; // a JPEG start and then rubbish
    EXPECT_FALSE(DecodeJpegFrame(noise.data(), noise.size(), 1, out));
    // A frame cut short (a USB transfer that lost its end) decodes without a crash.
    DecodeJpegFrame(jpeg.data(), jpeg.size() / 2, 1, out);
    // Ten bytes end before the header fields that hold the width and height.
    EXPECT_FALSE(core::ReadJpegSize(jpeg.data(), 10, w, h));
}
