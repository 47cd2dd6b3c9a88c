// Which way up a page lies, measured from its print: each stage on printed pages turned
// every way, and the whole measure on photographs taken sideways.

#include "PageOrientation.h"
#include "PagePhotographs.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

using pagephotos::Scene;
using pagephotos::Script;
namespace po = pageorientation;

namespace {

// Generates pages of Latin or Chinese print, turns them by known quarter turns and checks what the
// orientation code makes of them. The stage tests go from grey picture to letters, and from there
// to a line direction or to a tally of heads and feet that gives a verdict. Later tests hand whole
// pictures, in colour or grey, to Measure and compare the turn it asks for with the one that
// undoes theirs. The last checks that points of a turned picture map back to the unturned one.
const cv::Size kPageSize(1240, 1754);

// Compose breaks lines to fit this width at this pixel size and Print draws them without wrapping,
// so both calls must get the same size and pixelSize. The text starts at paragraph `first`,
// counted from 0 and wrapping round at the end of the list.
cv::Mat Printed(Script script, int first = 1, int pixelSize = 30)
{
    return pagephotos::Print(pagephotos::Compose(script, first, kPageSize, pixelSize), kPageSize, pixelSize);
}

cv::Mat Grey(const cv::Mat &rgb)
{
    cv::Mat grey;
    // Print fills its pages in RGB order, not OpenCV's usual BGR; the wrong code would swap the
    // weights of red and blue.
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

// Takes clockwise quarter turns, zero or more; a negative count would index before the array.
const char *TurnName(int quarterTurns)
{
    static const char *const kNames[] = {"as printed", "a quarter turn right", "upside down", "a quarter turn left"};
    return kNames[quarterTurns % 4];
}

TEST(PageOrientation, LineDirectionFollowsTheLinesOfLatinAndChinesePrint)
{
    for (const Script script : {Script::Latin, Script::Chinese})
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(std::string(script == Script::Latin ? "Latin, " : "Chinese, ") + TurnName(turns));
            const std::vector<po::Letter> letters = po::FindLetters(Grey(po::Turned(Printed(script), turns)));
            // Asks for plenty of letters first, so that a right direction cannot rest on a handful
            // of marks.
            EXPECT_GT(letters.size(), 200u);
            // Half a turn leaves lines across, so this stage only tells even turns from odd ones;
            // heads and feet must settle the rest.
            EXPECT_EQ(po::LineDirection(letters), turns % 2 == 0 ? po::Lines::Across : po::Lines::UpAndDown);
        }
}

TEST(PageOrientation, HeadsRiseInUprightLatinPrintAndFeetDropWhenItIsUpsideDown)
{
    const cv::Mat page = Grey(Printed(Script::Latin));
    const po::HeadsAndFeet upright = po::CountHeadsAndFeet(po::FindLetters(page));
    // Turned by half, a stem that rose above its neighbours hangs below them, so the verdict must
    // change sign.
    const po::HeadsAndFeet upsideDown = po::CountHeadsAndFeet(po::FindLetters(po::Turned(page, 2)));
    std::printf("upright: %d risers, %d droppers of %d letters; upside down: %d, %d of %d\n", upright.risers,
        upright.droppers, upright.letters, upsideDown.risers, upsideDown.droppers, upsideDown.letters);
    EXPECT_EQ(po::UprightVerdict(upright), 1);
    EXPECT_EQ(po::UprightVerdict(upsideDown), -1);
    // Chinese characters stand as high as they are deep: no verdict either way.
    const cv::Mat chinese = Grey(Printed(Script::Chinese));
    const po::HeadsAndFeet chineseUpright = po::CountHeadsAndFeet(po::FindLetters(chinese));
    const po::HeadsAndFeet chineseUpsideDown = po::CountHeadsAndFeet(po::FindLetters(po::Turned(chinese, 2)));
    std::printf("Chinese upright: %d risers, %d droppers of %d letters; upside down: %d, %d of %d\n",
        chineseUpright.risers, chineseUpright.droppers, chineseUpright.letters, chineseUpsideDown.risers,
        chineseUpsideDown.droppers, chineseUpsideDown.letters);
    EXPECT_EQ(po::UprightVerdict(chineseUpright), 0);
    EXPECT_EQ(po::UprightVerdict(chineseUpsideDown), 0);
}

TEST(PageOrientation, APrintedPageTurnedAnyWayIsTurnedBackAndUnclearPagesAreLeftAsTheyLie)
{
    struct Row
    {
        const char *name;
        cv::Mat picture;
        int expected; // quarter turns clockwise back to upright
    };
    const cv::Mat latin = Printed(Script::Latin, 3, 28);
    const cv::Mat chinese = Printed(Script::Chinese);
    cv::Mat noise(kPageSize, CV_8UC3);
    // Drawn from OpenCV's shared generator for the thread, so the pattern depends on what was
    // drawn before.
    cv::randu(noise, 0, 255);
    const std::vector<Row> rows = {
        {"Latin as printed", latin, 0},
        {"Latin turned a quarter right", po::Turned(latin, 1), 3},
        {"Latin upside down", po::Turned(latin, 2), 2},
        {"Latin turned a quarter left", po::Turned(latin, 3), 1},
        {"Latin in grey", Grey(po::Turned(latin, 1)), 3},
        // Lines up and down without print that tells which way up: columns of Chinese
        // are a way of writing, not a page lying sideways.
        {"Chinese as printed", chinese, 0},
        {"Chinese turned a quarter right", po::Turned(chinese, 1), 0},
        {"Chinese upside down", po::Turned(chinese, 2), 0},
        // Print too small to see heads and feet in.
        {"tiny Latin upside down", po::Turned(Printed(Script::Latin, 1, 9), 2), 0},
        {"a blank sheet", cv::Mat(kPageSize, CV_8UC3, cv::Scalar(235, 235, 230)), 0},
        {"noise", noise, 0},
        {"a tiny picture", cv::Mat(3, 2, CV_8UC1, cv::Scalar(0)), 0},
        {"no picture", cv::Mat(), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const po::Uprighting found = po::Measure(row.picture);
        // The answer undoes the turn: a page turned once to the right needs 3 more to come
        // upright, since 1 + 3 is a full turn.
        EXPECT_EQ(found.quarterTurns, row.expected)
            << found.tally.risers << " risers, " << found.tally.droppers << " droppers of " << found.tally.letters;
    }
}

TEST(PageOrientation, PagesPhotographedOnADeskWithTheCameraTurnedAreFound)
{
    struct Row
    {
        const char *name;
        // Skew of the page on the desk, anticlockwise when positive, applied before the whole
        // photograph is turned.
        double degrees;
        int cameraTurns; // the photograph turned as a camera held sideways stores it
        Script script;
    };
    const Row rows[] = {
        {"held sideways, straight", 0, 1, Script::Latin},
        {"held the other way, page askew", 6, 3, Script::Latin},
        {"held upside down", -3, 2, Script::Latin},
        {"held upright", 4, 0, Script::Latin},
    };
    const cv::Size size(1000, 1400);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        scene.degrees = row.degrees;
        // A single page in the list makes a lone sheet, not an open spread.
        const cv::Mat photo = pagephotos::Photograph(
            {pagephotos::Print(pagephotos::Compose(row.script, 2, size, 30), size, 30)}, scene);
        const po::Uprighting found = po::Measure(po::Turned(photo, row.cameraTurns));
        // The outer remainder matters for the upright camera: 4 - 0 gives 4, which must count as
        // 0.
        EXPECT_EQ(found.quarterTurns, (4 - row.cameraTurns) % 4)
            << found.tally.risers << " risers, " << found.tally.droppers << " droppers of " << found.tally.letters;
    }
}

TEST(PageOrientation, PointsOfTheTurnedPictureGoBackToWhereTheyWere)
{
    // Unequal sides, so that mixing up width and height shows.
    const cv::Size size(7, 4);
    for (int turns = 0; turns < 4; ++turns)
        for (const cv::Point pixel : {cv::Point(0, 0), cv::Point(6, 0), cv::Point(2, 3), cv::Point(5, 1)}) {
            SCOPED_TRACE(std::string(TurnName(turns)) + ", pixel " + std::to_string(pixel.x) + "," + std::to_string(pixel.y));
            cv::Mat picture(size, CV_8UC1, cv::Scalar(0));
            picture.at<uint8_t>(pixel) = 255;
            const cv::Mat turned = po::Turned(picture, turns);
            cv::Point found;
            // Only one pixel is not black, so the maximum is where it landed.
            cv::minMaxLoc(turned, nullptr, nullptr, nullptr, &found);
            // The centre of the marked pixel in the turned picture comes back to its centre.
            const cv::Point2f back = po::UnturnedPoint(cv::Point2f(found.x + 0.5f, found.y + 0.5f), size, turns);
            EXPECT_FLOAT_EQ(back.x, pixel.x + 0.5f);
            EXPECT_FLOAT_EQ(back.y, pixel.y + 0.5f);
        }
}

} // namespace
