/*
 * Runs V4l2Camera against a fake driver described by text, so that no hardware is needed. Tests
 * act through the camera and then check both its answers and the state the fake was left in. The
 * first tests cover formats, sizes, controls, streaming and unplugging on the camera alone. The
 * last one puts the camera inside a CameraDevice that shows its preview to a small host, where
 * results arrive over time and are polled for.
 */
#include "CameraDevice.h"
#include "FakeV4l2Io.h"
#include "V4l2Camera.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::string Description()
{
    return FakeV4l2Io::ReadDescription(TERVIO_ENGINE_TEST_DATA "/document_camera.v4l2");
}

// The fake pointer does not own anything: the fake was handed over to the camera, so use the
// pointer only after checking that camera is set.
struct Opened {
    FakeV4l2Io *fake = nullptr;
    std::unique_ptr<V4l2Camera> camera;
};

Opened OpenFake(const std::string &description = Description())
{
    auto fake = std::make_unique<FakeV4l2Io>(description);
    Opened opened;
    // Must be taken before the move below, which leaves the unique_ptr empty.
    opened.fake = fake.get();
    opened.camera = V4l2Camera::Open(std::move(fake));
    return opened;
}

// Lets a list of sizes stand inside EXPECT_EQ: the macro would split a bare braced list at its
// commas, but not one within a call's parentheses.
std::vector<FrameSize> S(std::initializer_list<FrameSize> sizes)
{
    return sizes;
}

} // namespace

TEST(V4l2Camera, StartsInYuyvAtItsLargestSizeAndListsDistinctSizesAscending)
{
    Opened d = OpenFake();
    ASSERT_TRUE(d.camera);
    EXPECT_EQ(d.camera->Card(), "USB Document Camera");
    EXPECT_TRUE(d.camera->IsMjpegSupported());
    EXPECT_EQ(d.camera->PixelFormat(), uint32_t(V4L2_PIX_FMT_YUYV));
    EXPECT_EQ(d.camera->Sizes(), S({{640, 480}, {1600, 1200}}));
    EXPECT_EQ(d.camera->CurrentSize(), (FrameSize{1600, 1200}));
    EXPECT_DOUBLE_EQ(d.camera->FrameRate(), 15.0);

    ASSERT_TRUE(d.camera->SetMjpeg(true));
    EXPECT_EQ(d.fake->PixelFormat(), uint32_t(V4L2_PIX_FMT_MJPEG));
    EXPECT_EQ(d.camera->Sizes(), S({{640, 480}, {1280, 720}, {1600, 1200}, {2592, 1944}}));
    EXPECT_EQ(d.camera->CurrentSize(), (FrameSize{1600, 1200})) << "the size is kept when the format has it";

    // Picks a size that only MJPEG has, so that the switch back to YUYV below cannot keep it and
    // must fall back to 1600 x 1200.
    EXPECT_TRUE(d.camera->SetSize({2592, 1944}));
    EXPECT_EQ(d.fake->Size(), std::make_pair(2592, 1944));
    ASSERT_TRUE(d.camera->SetMjpeg(false));
    EXPECT_EQ(d.camera->CurrentSize(), (FrameSize{1600, 1200})) << "YUYV lacks 2592 x 1944: its largest size";

    EXPECT_FALSE(d.camera->SetSize({1024, 768})) << "a size the format does not have is refused";
    // The refusal leaves the current size alone; no nearby size is chosen instead.
    EXPECT_EQ(d.camera->CurrentSize(), (FrameSize{1600, 1200}));
}

TEST(V4l2Camera, RefusesDevicesItCannotStreamFrom)
{
    {
        auto fake = std::make_unique<FakeV4l2Io>(Description());
        fake->SetCapabilities(V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING); // a camera's metadata node
        EXPECT_FALSE(V4l2Camera::Open(std::move(fake)));
    }
    // The camera needs YUYV or MJPEG. A device with neither is refused, while the one below, with
    // MJPEG alone, opens at its largest size and only refuses to leave MJPEG.
    EXPECT_FALSE(OpenFake("card H264 only\nformat H264 1920x1080\n").camera);
    Opened mjpegOnly = OpenFake("card MJPEG only\nformat MJPG 640x480 1280x720\n");
    ASSERT_TRUE(mjpegOnly.camera);
    EXPECT_EQ(mjpegOnly.camera->CurrentSize(), (FrameSize{1280, 720}));
    EXPECT_TRUE(mjpegOnly.camera->SetMjpeg(true));
    EXPECT_FALSE(mjpegOnly.camera->SetMjpeg(false));
}

TEST(V4l2Camera, AnswersThePropertyQueriesFromTheControls)
{
    Opened d = OpenFake();
    ASSERT_TRUE(d.camera);
    // The columns after property follow the query numbers: 0 asks for the maximum, 1 the minimum,
    // 2 the current value, 3 the default and 4 whether automatic is on.
    struct Row {
        int property;
        int maximum, minimum, current, defaultValue, automatic;
    };
    const Row rows[] = {
        {1, 64, -64, 10, 0, 0},         // brightness
        {2, 64, 0, 32, 32, 0},          // contrast
        {3, 40, -40, 0, 0, 0},          // hue
        {4, 128, 0, 70, 64, 0},         // saturation
        {5, 6, 0, 3, 3, 0},             // sharpness
        {6, 0, 0, 0, 0, 0},             // gamma: this camera has none, so minimum = maximum
        {7, 6500, 2800, 4600, 4600, 1}, // white balance, automatic on
        {8, 5000, 1, 157, 157, 1},      // exposure, aperture priority counts as automatic
        {0, 0, 0, 0, 0, 0},             // no such property
        {9, 0, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(d.camera->GetProperty(row.property, 0), row.maximum);
        EXPECT_EQ(d.camera->GetProperty(row.property, 1), row.minimum);
        EXPECT_EQ(d.camera->GetProperty(row.property, 2), row.current);
        EXPECT_EQ(d.camera->GetProperty(row.property, 3), row.defaultValue);
        EXPECT_EQ(d.camera->GetProperty(row.property, 4), row.automatic);
        EXPECT_EQ(d.camera->GetProperty(row.property, 5), 0) << "unknown query";
    }
}

TEST(V4l2Camera, SetsValuesAndAutomaticModesTheWayTheDriverAcceptsThem)
{
    Opened d = OpenFake();
    ASSERT_TRUE(d.camera);

    d.camera->SetProperty(1, 500, false);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_BRIGHTNESS), 64) << "clamped to the maximum";
    d.camera->SetProperty(1, -20, false);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_BRIGHTNESS), -20);

    // White balance: the temperature is refused while automatic, so automatic goes
    // off first; the step of 10 is kept.
    d.camera->SetProperty(7, 5127, false);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_AUTO_WHITE_BALANCE), 0);
    // The value is rounded down to the step, not to the nearest one: 5127 becomes 5120, not 5130.
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_WHITE_BALANCE_TEMPERATURE), 5120);
    EXPECT_EQ(d.camera->GetProperty(7, 4), 0);
    // With automatic on, the 3000 passed along is not written.
    d.camera->SetProperty(7, 3000, true);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_AUTO_WHITE_BALANCE), 1);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_WHITE_BALANCE_TEMPERATURE), 5120) << "the camera owns it now";

    // Exposure: manual is mode 1; automatic is the aperture priority mode the camera offers.
    d.camera->SetProperty(8, 300, false);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_EXPOSURE_AUTO), int(V4L2_EXPOSURE_MANUAL));
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_EXPOSURE_ABSOLUTE), 300);
    EXPECT_EQ(d.camera->GetProperty(8, 4), 0);
    d.camera->SetProperty(8, 300, true);
    EXPECT_EQ(d.fake->ControlValue(V4L2_CID_EXPOSURE_AUTO), int(V4L2_EXPOSURE_APERTURE_PRIORITY));
    EXPECT_EQ(d.camera->GetProperty(8, 4), 1);

    // Counting the driver calls shows that a missing control and an unknown property are dropped
    // before they reach the driver.
    const size_t calls = d.fake->SetCalls().size();
    d.camera->SetProperty(6, 100, false); // no gamma control
    d.camera->SetProperty(42, 1, false);
    EXPECT_EQ(d.fake->SetCalls().size(), calls);
}

TEST(V4l2Camera, StreamsFramesInBothFormatsAndGivesTheBuffersBack)
{
    Opened d = OpenFake();
    ASSERT_TRUE(d.camera);
    for (bool mjpeg : {false, true}) {
        SCOPED_TRACE(mjpeg ? "MJPEG" : "YUYV");
        ASSERT_TRUE(d.camera->SetMjpeg(mjpeg));
        // Both formats have this size, and the pixel positions checked below depend on it.
        ASSERT_TRUE(d.camera->SetSize({640, 480}));
        ASSERT_TRUE(d.camera->Start());
        EXPECT_TRUE(d.fake->Streaming());
        uint64_t lastId = 0;
        for (int i = 0; i < 6; ++i) { // more frames than buffers: each must be queued again
            const auto read = d.camera->Read(100);
            ASSERT_FALSE(read.failed);
            ASSERT_TRUE(read.frame);
            EXPECT_EQ(read.frame->IsJpeg(), mjpeg);
            // The id must rise strictly, starting above 0, so a frame delivered twice would fail.
            EXPECT_GT(read.frame->ContentId(), lastId);
            lastId = read.frame->ContentId();
            const cv::Mat rgb = read.frame->Decode();
            ASSERT_EQ(rgb.size(), cv::Size(640, 480));
            // Left half dark, right half light, in the right place and colour.
            const cv::Vec3b left = rgb.at<cv::Vec3b>(240, 100), right = rgb.at<cv::Vec3b>(240, 540);
            EXPECT_LT(left[0], 20);
            EXPECT_GE(right[0], 228);
            EXPECT_NEAR(right[0], right[2], 4) << "grey stays grey";
        }
        d.camera->Stop();
        EXPECT_FALSE(d.fake->Streaming());
        // Stop must release the buffers too: V4L2 drivers commonly refuse a new format while
        // buffers are allocated, and the next pass changes it.
        EXPECT_EQ(d.fake->MappedBuffers(), 0);
    }
}

TEST(V4l2Camera, AnUnpluggedCameraFailsItsReadsAndStopsCleanly)
{
    Opened d = OpenFake();
    ASSERT_TRUE(d.camera);
    ASSERT_TRUE(d.camera->Start());
    ASSERT_TRUE(d.camera->Read(100).frame);
    d.fake->Unplug();
    // A failed read is reported apart from a read that merely has no frame, so a caller can tell a
    // lost camera from a slow one.
    const auto read = d.camera->Read(100);
    EXPECT_TRUE(read.failed);
    EXPECT_FALSE(read.frame);
    d.camera->Stop();
    // Brightness read 10 while the camera was plugged in; once it is gone the query answers 0. The
    // write after it has nothing to check beyond returning normally.
    EXPECT_EQ(d.camera->GetProperty(1, 2), 0);
    d.camera->SetProperty(1, 5, false);
}

namespace {

// Stands in for the window's owner and notes what was last presented. The fields are atomic so
// that pictures may arrive on another thread while the test reads them.
struct Host {
    std::atomic<int> presented{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<int> rightHalf{-1}; // a pixel of the right half of the last picture
    static void Post(void *, int, intptr_t, const char *) {}
    static void Present(void *host, const uint8_t *pixels, int width, int height, int stride)
    {
        auto *self = static_cast<Host *>(host);
        self->width = width;
        self->height = height;
        // Takes the first byte of a pixel in the middle row, three quarters across, at three bytes
        // a pixel. For 320 x 240 that is row 120, column 240, so byte 720 of the row.
        self->rightHalf = pixels[size_t(height / 2) * size_t(stride) + size_t(width * 3 / 4) * 3];
        // Raised last, so a test that sees the new count also sees values at least as recent as
        // that picture.
        ++self->presented;
    }
};

// Polls about every 5 ms and gives up with false after the deadline. The condition is tested
// before the clock, so it runs at least once, and it may run many times.
bool WaitUntil(const std::function<bool()> &condition, int milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(V4l2Camera, ADeviceRestartsTheStreamWhenItsSizeOrFormatChangesDuringThePreview)
{
    Opened d = OpenFake();
    ASSERT_TRUE(d.camera);
    FakeV4l2Io *fake = d.fake;
    Host host;
    // The window points at host and the device at the window, so both are declared before the
    // device and outlive it.
    TvWindow window{&host, &Host::Post, &Host::Present};
    CameraDevice device(std::move(d.camera), &window);
    device.SetVideoPos(0, 0, 320, 240);
    device.StartPreview();
    ASSERT_TRUE(WaitUntil([&] { return host.presented > 2; }));
    // The host gets pictures in the size given to SetVideoPos, not the camera's 1600 x 1200.
    EXPECT_EQ(host.width, 320);
    EXPECT_EQ(host.height, 240);

    device.SetResolution({640, 480});
    EXPECT_EQ(device.CurrentResolution(), (FrameSize{640, 480}));
    // Waits for both the new size and a running stream, since the size alone could be seen while
    // the stream is still stopped.
    EXPECT_TRUE(WaitUntil([&] { return fake->Streaming() && fake->Size() == std::make_pair(640, 480); }));
    const TvImage *photo = device.Photograph(2, 200, 75, false, false);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 640);
    EXPECT_EQ(photo->height, 480);

    device.SetMjpeg(true);
    EXPECT_EQ(fake->PixelFormat(), uint32_t(V4L2_PIX_FMT_MJPEG));
    // The four MJPEG sizes replace the two of YUYV, while the photograph below shows that 640 x
    // 480 was kept.
    EXPECT_EQ(device.ResolutionCount(), 4);
    photo = device.Photograph(1, 200, 75, false, false);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->channels, 1);
    EXPECT_EQ(photo->width, 640);

    // A light pixel must be on screen before the camera goes. Otherwise the final wait for 0 could
    // be met by a picture that had never been light.
    ASSERT_TRUE(WaitUntil([&] { return host.rightHalf == FakeV4l2Io::kLight; }));
    fake->Unplug();
    // The picture of a camera that is gone is neither handed out nor left on screen.
    EXPECT_TRUE(WaitUntil([&] { return device.Photograph(2, 200, 75, false, false) == nullptr; }));
    EXPECT_TRUE(WaitUntil([&] { return host.rightHalf == 0; }));
}
