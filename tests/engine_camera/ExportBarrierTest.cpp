// The camera half of the engine's C interface over sources made here: one that fails in
// every way it can (each call throws), and one that gives frames, for the photographs
// taken off the UI thread.
#include "CameraStack.h"
#include "FrameSource.h"
#include "ZadidIrur.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// Every operation throws, by turns an allocation failure and an OpenCV error, as a
// camera driver or processing step out of memory would.
class ThrowingSource : public FrameSource
{
public:
    std::vector<FrameSize> Sizes() const override { Throw(); }
    FrameSize CurrentSize() const override { Throw(); }
    bool SetSize(FrameSize) override { Throw(); }
    bool IsMjpegSupported() const override { Throw(); }
    bool SetMjpeg(bool) override { Throw(); }
    double FrameRate() const override { Throw(); }
    bool Start() override { Throw(); }
    void Stop() override { Throw(); }
    ReadResult Read(int) override { Throw(); }
    int GetProperty(int, int) override { Throw(); }
    void SetProperty(int, int, bool) override { Throw(); }

    mutable std::atomic<int> calls {0};

private:
    [[noreturn]] void Throw() const
    {
        if (calls++ % 2 == 0)
            throw std::bad_alloc();
        throw cv::Exception(cv::Error::StsNoMem, "out of memory", "Read", __FILE__, __LINE__);
    }
};

// Gives the same 64 x 48 frame again and again, or nothing at all when silent.
class StillSource : public FrameSource
{
public:
    explicit StillSource(bool silent = false) : m_silent(silent) { }
    std::vector<FrameSize> Sizes() const override { return {{64, 48}}; }
    FrameSize CurrentSize() const override { return {64, 48}; }
    bool SetSize(FrameSize) override { return true; }
    bool IsMjpegSupported() const override { return false; }
    bool SetMjpeg(bool) override { return false; }
    double FrameRate() const override { return 15; }
    bool Start() override { return true; }
    void Stop() override { }
    ReadResult Read(int timeoutMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
        if (m_silent)
            return {};
        cv::Mat rgb(48, 64, CV_8UC3, cv::Scalar(10, 20, 30));
        return {Frame::FromRgb(rgb, 1), false};
    }
    int GetProperty(int, int) override { return 0; }
    void SetProperty(int, int, bool) override { }

private:
    bool m_silent;
};

} // namespace

TEST(ExportBarrier, AnOperationThatThrowsGivesItsFailureValueAndTheProgramGoesOn)
{
    auto source = std::make_unique<ThrowingSource>();
    ThrowingSource *throwing = source.get();
    const TvDevice dev = CameraStack::Instance().Adopt(std::move(source), nullptr);
    ASSERT_NE(dev, 0);

    EXPECT_EQ(GetImageFromCam(dev, 2, 0, 200, 75, 0), nullptr);
    EXPECT_EQ(GetImageFromCamD(dev, 2, 0, 200, 75, 0), nullptr);
    EXPECT_EQ(GetImagePagesFromCam(dev, 2, 0, 200, 75, 0), 0);
    EXPECT_EQ(GetImagePageAt(dev, 0), nullptr);
    EXPECT_EQ(TakeShot(dev, 0), 0);
    EXPECT_EQ(GetResolutionNum(dev), 0);
    EXPECT_EQ(GetResolutionIndexWidth(dev, 0), 0);
    EXPECT_EQ(GetResolutionIndexHeight(dev, 0), 0);
    EXPECT_EQ(GetCurtResolutionWidth(dev), 0);
    EXPECT_EQ(GetCurtResolutionHeight(dev), 0);
    SetResolution(dev, 64, 48);
    EXPECT_EQ(IsMjpegSupport(dev), 0);
    SetMjpegFormat(dev, 1);
    EXPECT_EQ(GetVideoPro(dev, 1, 2), 0);
    SetVideoPro(dev, 1, 5, 0);
    PreviewMouse(dev, TV_MOUSE_PRESS, 1, 1);
    EXPECT_EQ(StartRecord(dev, "/nonexistent-folder/x.avi", 0, 0), 0);

    // The capture thread meets the same source: it keeps trying, and closes when told.
    StartPreview(dev);
    const int before = throwing->calls;
    while (throwing->calls == before)
        std::this_thread::yield();
    EXPECT_EQ(TakeShot(dev, 0), 0);
    EXPECT_GT(throwing->calls.load(), 10);
    CloseVideoDevice(dev); // the source goes with the device
}

TEST(ExportBarrier, BadShotsAndKindsGiveNothing)
{
    EXPECT_EQ(TakeShot(0, 0), 0);
    EXPECT_EQ(TakeShot(987654, 0), 0);
    EXPECT_EQ(DevelopShot(0, TV_SHOT_ONE_FACE, 2, 200, 75, 0), 0);
    EXPECT_EQ(ShotPictureAt(123456, 0), nullptr);
    int width = -1;
    EXPECT_EQ(ShotFrameSize(123456, &width, nullptr, nullptr), 0);
    EXPECT_EQ(width, -1);
    ReleaseShot(123456);

    const TvDevice dev = CameraStack::Instance().Adopt(std::make_unique<StillSource>(), nullptr);
    const TvShot shot = TakeShot(dev, 1000);
    ASSERT_NE(shot, 0);
    for (int kind : {-1, 3, 99}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(DevelopShot(shot, kind, 2, 200, 75, 0), 0);
    }
    ReleaseShot(shot);
    CloseVideoDevice(dev);
}

// A photograph taken off the UI thread is its own: the camera may close meanwhile and
// the picture is still made, at the frame's size.
TEST(Shots, AShotOutlivesItsDeviceUntilReleased)
{
    const TvDevice dev = CameraStack::Instance().Adopt(std::make_unique<StillSource>(), nullptr);
    StartPreview(dev);
    TvShot shot = 0;
    std::thread worker([&] { shot = TakeShot(dev, 5000); });
    worker.join();
    ASSERT_NE(shot, 0);
    CloseVideoDevice(dev);

    ASSERT_EQ(DevelopShot(shot, TV_SHOT_ONE_FACE, 1, 300, 90, 0), 1);
    const TvImage *picture = ShotPictureAt(shot, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);
    EXPECT_EQ(picture->channels, 1) << "grey as asked";
    EXPECT_EQ(picture->dpi_x, 300);
    EXPECT_EQ(picture->quality, 90);
    EXPECT_EQ(ShotPictureAt(shot, 1), nullptr);
    int width = 0, height = 0, turned = -1;
    EXPECT_EQ(ShotFrameSize(shot, &width, &height, &turned), 1);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(turned, 0);
    ReleaseShot(shot);
    EXPECT_EQ(ShotPictureAt(shot, 0), nullptr);
}

// A worker waiting for a camera's first frame is let go as soon as the camera closes
// (with a wait this long, a missed wake-up would hang the test).
TEST(Shots, ClosingTheCameraWakesAWorkerWaitingForItsFirstFrame)
{
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview running" : "no preview");
        const TvDevice dev = CameraStack::Instance().Adopt(std::make_unique<StillSource>(true), nullptr);
        if (preview)
            StartPreview(dev);
        std::atomic<bool> started {false};
        TvShot shot = 1;
        std::thread worker([&] {
            started = true;
            shot = TakeShot(dev, 10 * 60 * 1000);
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CloseVideoDevice(dev);
        worker.join();
        EXPECT_EQ(shot, 0);
    }
}
