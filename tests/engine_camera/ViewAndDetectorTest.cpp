/*
 * Checks three pieces of the camera side: the mapping between a frame and the area it is drawn in,
 * the trigger that fires once a changed desk scene has settled, and the ordering and id parsing of
 * found video devices. All input is made in memory from sizes, drawn scenes, written-out times and
 * device rows, so no camera is opened. The trigger's answer depends on what it was fed before, so
 * its thumbnails go in with rising times and each story starts on a new detector.
 */
#include "AutoCaptureDetector.h"
#include "DeviceScanner.h"
#include "TestScenes.h"
#include "ViewTransform.h"

#include <gtest/gtest.h>

TEST(ViewTransform, MapsPointsBothWaysForEveryTurnAndZoom)
{
    const FrameSize frame{800, 600};
    for (int turns = 0; turns < 4; ++turns) {
        for (double zoom : {1.0, 1.25, 3.0}) {
            SCOPED_TRACE(testing::Message() << turns << " turns, zoom " << zoom);
            const ViewTransform view(frame, turns, zoom, {500, 500});
            const cv::Rect shown = view.Displayed();
            // Fitted whole and centred.
            EXPECT_TRUE(shown.width == 500 || shown.height == 500);
            // Equal margins on both sides. Displayed is in whole pixels, hence the tolerance:
            // unturned, the picture is 500 by 375, which leaves 125 to split, so y is 62 or 63 and
            // the sum 499 or 501.
            EXPECT_NEAR(shown.x * 2 + shown.width, 500, 1);
            EXPECT_NEAR(shown.y * 2 + shown.height, 500, 1);
            EXPECT_NEAR(double(shown.width) / shown.height, turns % 2 ? 0.75 : 4.0 / 3.0, 0.01);
            const cv::Rect2d region = view.Region();
            EXPECT_NEAR(region.width, 800 / zoom, 1e-9);
            EXPECT_NEAR(region.x + region.width / 2, 400, 1e-9);
            // The fixed point stays inside the region even at zoom 3, where x runs from about
            // 266.7 to 533.3. The other sits just inside the region's own corner, wherever the
            // zoom puts it.
            for (cv::Point2d p : {cv::Point2d(450, 320), cv::Point2d(region.x + 1, region.y + 2)}) {
                const cv::Point2d back = view.AreaToFrame(view.FrameToArea(p));
                EXPECT_NEAR(back.x, p.x, 1e-6);
                EXPECT_NEAR(back.y, p.y, 1e-6);
            }
        }
    }
}

TEST(ViewTransform, AQuarterTurnRightPutsTheFramesTopLeftAtTheTopRight)
{
    // Turned once, the frame measures 600 by 800, exactly the area, so there is no scaling or
    // margin and the expected values are exact.
    const ViewTransform view({800, 600}, 1, 1.0, {600, 800});
    EXPECT_EQ(view.Displayed(), cv::Rect(0, 0, 600, 800));
    const cv::Point2d topLeft = view.FrameToArea({0, 0});
    EXPECT_NEAR(topLeft.x, 600, 1e-9);
    EXPECT_NEAR(topLeft.y, 0, 1e-9);
    // Here an area point (x, y) comes from frame point (y, 600 - x), so width and height swap: x 0
    // to 300 becomes frame y 300 to 600, and y 0 to 200 becomes frame x 0 to 200.
    const cv::Rect2d rect = view.AreaRectToFrame(cv::Rect2d(0, 0, 300, 200));
    // The area's top-left quarter is the frame's bottom-left part.
    EXPECT_NEAR(rect.x, 0, 1e-9);
    EXPECT_NEAR(rect.y, 300, 1e-9);
    EXPECT_NEAR(rect.width, 200, 1e-9);
    EXPECT_NEAR(rect.height, 300, 1e-9);
}

TEST(ViewTransform, AnEmptyAreaShowsNothing)
{
    EXPECT_EQ(ViewTransform({800, 600}, 0, 1.0, {0, 0}).Displayed().area(), 0);
    EXPECT_EQ(ViewTransform({0, 0}, 0, 1.0, {100, 100}).Displayed().area(), 0);
}

namespace {

// A negative sheetX gives the bare desk; otherwise it is the x of the sheet's centre.
cv::Mat Scene(int sheetX)
{
    testscenes::Sheet sheet;
    sheet.size = {300, 400};
    sheet.centre = cv::Point2f(float(sheetX), 300);
    return AutoCaptureDetector::Thumbnail(
        sheetX < 0 ? testscenes::Desk({800, 600}, {}) : testscenes::Desk({800, 600}, {sheet}));
}

} // namespace

TEST(AutoCaptureDetector, FiresOnceForEachDocumentThatSettles)
{
    const cv::Mat empty = Scene(-1), first = Scene(300), moved = Scene(340), second = Scene(520);
    struct Step {
        double seconds;
        const cv::Mat *scene;
        bool fires;
    };
    // The times bracket the settling delay: a page still for 0.7 or 0.9 seconds must not fire, one
    // still for 1.1 must. Any move restarts the wait, a page that has fired stays silent, and a
    // return to the starting scene is no new document.
    const std::vector<std::pair<const char *, std::vector<Step>>> stories = {
        {"nothing happens", {{0, &empty, false}, {0.5, &empty, false}, {3, &empty, false}}},
        {"a page is laid down and stays",
         {{0, &empty, false}, {0.5, &first, false}, {1.2, &first, false}, {1.6, &first, true}, {3, &first, false},
          {9, &first, false}}},
        {"the page is still moving",
         {{0, &empty, false}, {0.5, &first, false}, {1.0, &moved, false}, {1.5, &first, false}, {2.0, &moved, false},
          {2.9, &moved, false}, {3.1, &moved, true}}},
        {"two pages one after the other",
         {{0, &empty, false}, {0.5, &first, false}, {1.6, &first, true}, {2.0, &second, false}, {3.1, &second, true},
          {5, &second, false}}},
        {"a hand passes and the scene comes back",
         {{0, &first, false}, {0.5, &second, false}, {0.7, &first, false}, {2.0, &first, false}, {4, &first, false}}},
    };
    for (const auto &[name, steps] : stories) {
        SCOPED_TRACE(name);
        AutoCaptureDetector detector;
        detector.Reset();
        for (const Step &step : steps) {
            SCOPED_TRACE(step.seconds);
            EXPECT_EQ(detector.Feed(*step.scene, step.seconds), step.fires);
        }
    }
}

TEST(DeviceScanner, ListedCamerasComeFirstInListOrderThenTheOthers)
{
    const std::vector<VideoDeviceInfo> found = {
        {"/dev/video0", 0, 0x046d, 0x0825}, // an ordinary webcam
        {"/dev/video2", 2, 0x1b17, 0x0509},
        {"/dev/video4", 4, -1, -1},         // not on USB
        {"/dev/video6", 6, 0x0ac8, 0x3370},
        {"/dev/video8", 8, 0x1b17, 0x0509}, // a second camera of a listed model
    };
    // The product id comes first here, the vendor id second, the reverse of the rows above. The
    // first entry matches video6, the second nothing, the third both video2 and video8, which keep
    // their found order.
    const std::vector<UsbCameraId> listed = {{0x3370, 0x0ac8, 0}, {0x8208, 0x1cfa, 1}, {0x0509, 0x1b17, 0}};
    std::vector<std::string> nodes;
    for (const auto &d : DeviceScanner::Order(found, listed))
        nodes.push_back(d.node);
    EXPECT_EQ(nodes, (std::vector<std::string>{"/dev/video6", "/dev/video2", "/dev/video8", "/dev/video0",
                                               "/dev/video4"}));
    EXPECT_EQ(DeviceScanner::Order(found, {}).front().node, "/dev/video0");
}

TEST(DeviceScanner, ReadsUsbIdFiles)
{
    // Zero is a valid id, so unusable text has to give -1. Five digits are refused because an id
    // has 16 bits.
    const std::pair<const char *, int> rows[] = {{"0ac8\n", 0x0ac8}, {"1B17", 0x1b17}, {"0000", 0},
                                                 {"", -1},           {"12345", -1},    {"zz", -1},
                                                 {"-1", -1}};
    for (const auto &[text, value] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DeviceScanner::ParseUsbId(text), value);
    }
}
