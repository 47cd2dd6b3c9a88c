// Photographs of book pages through the engine's C interface: automatic crop lays a
// curved page flat, book mode splits an open book into its two pages.
#include "EngineTestSupport.h"
#include "PagePhotographs.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

using enginetest::Copy;
using pagephotos::Scene;
using pagephotos::Script;

namespace {

class BookPagesAbi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.BindPath(enginetest::EnginePath()));
        engine.InitStack();
        engine.ScanVideoDevice();
    }
    void TearDown() override
    {
        if (device)
            engine.CloseVideoDevice(device);
        engine.UnInitStack();
    }
    void Open(const cv::Mat &scene)
    {
        const QString path = folder + QStringLiteral("/scene%1.png").arg(scenes++);
        ASSERT_TRUE(enginetest::SavePicture(scene, path));
        if (device)
            engine.CloseVideoDevice(device);
        enginetest::UseSource(path);
        device = engine.CreateVideoDevice(0, 0, host.Window());
        ASSERT_NE(device, 0);
    }

    CameraEngine engine;
    enginetest::Host host;
    TvDevice device = 0;
    QString folder = testsupport::MakeTempFolder(QStringLiteral("book"));
    int scenes = 0;
};

cv::Mat PrintedPage(int paragraph, cv::Size size, int lines = -1)
{
    pagephotos::PageText text = pagephotos::Compose(Script::Latin, paragraph, size, 30);
    if (lines >= 0)
        text.lines.resize(size_t(lines));
    return pagephotos::Print(text, size, 30);
}

} // namespace

TEST_F(BookPagesAbi, AutomaticCropLaysACurvedPageFlat)
{
    Scene scene;
    scene.degrees = 3;
    Open(pagephotos::Photograph({PrintedPage(0, {1000, 1400})}, scene));
    EXPECT_EQ(Copy(engine.GetImageFromCam(device, 2, 0, 200, 75, 0)).size(), scene.frame) << "no crop: as taken";
    engine.EnableAutoCrop(device, 1);
    const cv::Mat page = Copy(engine.GetImageFromCam(device, 2, 0, 200, 75, 0));
    EXPECT_NEAR(page.cols, 800, 40);
    EXPECT_NEAR(page.rows, 1120, 40);
    // Grey and black and white come from the flat page too.
    EXPECT_EQ(Copy(engine.GetImageFromCam(device, 0, 0, 200, 75, 1)).size(), page.size());
}

TEST_F(BookPagesAbi, BookModeSplitsAnOpenBookLeftPageFirst)
{
    Scene scene;
    scene.frame = {2200, 1500};
    scene.pageScale = 1.0;
    scene.curl = 0.45;
    scene.rise = 0.18;
    // The right page is half empty: the end of a chapter.
    Open(pagephotos::Photograph({PrintedPage(1, {800, 1120}), PrintedPage(4, {800, 1120}, 8)}, scene));
    ASSERT_EQ(engine.GetImagePagesFromCam(device, 2, 0, 200, 75, 0), 2);
    const cv::Mat left = Copy(engine.GetImagePageAt(device, 0));
    const cv::Mat right = Copy(engine.GetImagePageAt(device, 1));
    EXPECT_EQ(engine.GetImagePageAt(device, 2), nullptr);
    EXPECT_EQ(engine.GetImagePageAt(device, -1), nullptr);
    for (const cv::Mat &page : {left, right}) {
        EXPECT_NEAR(page.cols, 800, 50);
        EXPECT_NEAR(page.rows, 1120, 45);
    }
    // How much the lower half varies: print on the left page, bare paper on the right.
    const auto lowerSpread = [](const cv::Mat &page) {
        cv::Scalar mean, deviation;
        cv::meanStdDev(
            page(cv::Rect(page.cols / 8, page.rows * 6 / 10, page.cols * 3 / 4, page.rows / 4)), mean, deviation);
        return deviation[0];
    };
    EXPECT_GT(lowerSpread(left), 4 * lowerSpread(right)) << "the left page, full of text, comes first";

    // Not an open book: the one photograph, as taken (no crop asked for).
    Open(pagephotos::EmptyDesk(scene));
    ASSERT_EQ(engine.GetImagePagesFromCam(device, 2, 0, 200, 75, 0), 1);
    EXPECT_EQ(Copy(engine.GetImagePageAt(device, 0)).size(), scene.frame);
    EXPECT_EQ(engine.GetImagePageAt(device, 1), nullptr);
    // No device: nothing.
    EXPECT_EQ(engine.GetImagePagesFromCam(0, 2, 0, 200, 75, 0), 0);
}
