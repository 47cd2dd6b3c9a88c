// The engine loaded as the program loads it, driven through its C interface with the
// file source standing in for a camera.
#include "EngineTestSupport.h"
#include "TestScenes.h"
#include "common/ExifJpeg.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <opencv2/imgproc.hpp>

#include <sys/stat.h>

using enginetest::Copy;
using testscenes::Sheet;

namespace {

// Runs the engine against pictures and clips on disk and judges it by what comes back:
// photographs, sizes, presented frames and posted messages. A test saves a scene into its own
// folder and opens it as device 0, then calls the interface with the handle kept in the fixture.
// Previews and messages arrive at the fake host, while photographs are returned by the call
// itself. The stack has to be up before a device is created, and the device has to be closed
// before the stack is taken down.
class FileSourceAbi : public ::testing::Test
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
        // Zero when the test opened nothing or has closed the device itself. An open device goes
        // first, because the stack is shut down next.
        if (device)
            engine.CloseVideoDevice(device);
        engine.UnInitStack();
    }
    TvDevice OpenPath(const QString &path)
    {
        // The source has to be chosen before the device is created, so that device 0 opens on this
        // path. The handle kept from an earlier call is overwritten, so a test that opens several
        // sources in turn closes the old device first.
        enginetest::UseSource(path);
        device = engine.CreateVideoDevice(0, 0, host.Window());
        return device;
    }
    TvDevice OpenScene(const cv::Mat &scene)
    {
        const QString path = folder + QStringLiteral("/scene.png");
        // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and so cannot be
        // used in a function that returns a handle. PNG loses nothing, which lets tests compare
        // exact colours.
        EXPECT_TRUE(enginetest::SavePicture(scene, path));
        return OpenPath(path);
    }
    cv::Mat Photograph(int colourMode = 2, int removeBackground = 0)
    {
        // The 200 and 75 are the resolution in dpi and the quality, which the image reports back.
        // Colour mode 2, the default, gives three channels.
        return Copy(engine.GetImageFromCam(device, colourMode, 0, 200, 75, removeBackground));
    }

    CameraEngine engine;
    enginetest::Host host;
    QString folder = testsupport::MakeTempFolder(QStringLiteral("engine"));
    // Zero means no device is open. Tests that close it for good set it back to zero.
    TvDevice device = 0;
};

// A grey frame with a black square in its top-left corner.
cv::Mat MarkedFrame()
{
    cv::Mat frame(600, 800, CV_8UC3, cv::Scalar(128, 128, 128));
    // The only mark, and in one corner, so the place where it turns up tells which way a picture
    // was turned or which part was cut out.
    frame(cv::Rect(0, 0, 100, 100)).setTo(cv::Scalar::all(0));
    return frame;
}

double Mean(const cv::Mat &picture, const cv::Rect &rect)
{
    // The rectangle is clipped to the picture, because OpenCV throws on a region reaching outside
    // it. A crop that comes out a little small then fails on its numbers and not with an
    // exception.
    const cv::Scalar m = cv::mean(picture(rect & cv::Rect(0, 0, picture.cols, picture.rows)));
    return picture.channels() == 1 ? m[0] : (m[0] + m[1] + m[2]) / 3;
}

} // namespace

TEST_F(FileSourceAbi, OffersNativeHalfAndQuarterSizes)
{
    ASSERT_NE(OpenScene(MarkedFrame()), 0);
    ASSERT_EQ(engine.GetResolutionNum(device), 3);
    // Smallest first: 800x600 divided by four, by two and as it is. The index is part of what is
    // tested, so the order matters.
    const int sizes[3][2] = {{200, 150}, {400, 300}, {800, 600}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.GetResolutionIndexWidth(device, i), sizes[i][0]);
        EXPECT_EQ(engine.GetResolutionIndexHeight(device, i), sizes[i][1]);
    }
    // An index past either end answers 0.
    EXPECT_EQ(engine.GetResolutionIndexWidth(device, 3), 0);
    EXPECT_EQ(engine.GetResolutionIndexWidth(device, -1), 0);
    EXPECT_EQ(engine.GetCurtResolutionWidth(device), 800);
    EXPECT_EQ(engine.GetCurtResolutionHeight(device), 600);
    EXPECT_EQ(engine.IsMjpegSupport(device), 0);

    engine.StartPreview(device);
    engine.SetResolution(device, 400, 300);
    EXPECT_EQ(engine.GetCurtResolutionWidth(device), 400);
    // A photograph follows the chosen resolution, not the native size of the source.
    EXPECT_EQ(Photograph().size(), cv::Size(400, 300));
    engine.SetResolution(device, 500, 500); // not offered: ignored
    // MJPEG was reported as unsupported, so this call must change nothing either. The width check
    // that follows covers both this and the refused size.
    engine.SetMjpegFormat(device, 1);
    EXPECT_EQ(engine.GetCurtResolutionWidth(device), 400);
    engine.SetResolution(device, 200, 150);
    EXPECT_EQ(Photograph().size(), cv::Size(200, 150));

    // The file source has no camera properties: every answer is 0, so minimum = maximum.
    for (int property = 1; property <= 8; ++property) {
        // Writes 10 before asking, so a value that was stored would show up in one of the five
        // queries.
        engine.SetVideoPro(device, property, 10, 0);
        for (int query = 0; query <= 4; ++query)
            EXPECT_EQ(engine.GetVideoPro(device, property, query), 0) << property << "/" << query;
    }
}

TEST_F(FileSourceAbi, PhotographsInEachColourMode)
{
    cv::Mat scene = MarkedFrame();
    // Red differs from blue here, so swapped channels would be noticed. The probes at (350, 500)
    // are row and column: row 350 lies within 300 to 400 and column 500 within 400 to 600.
    scene(cv::Rect(400, 300, 200, 100)).setTo(cv::Scalar(200, 40, 40));
    ASSERT_NE(OpenScene(scene), 0);
    struct Row {
        int mode;
        int channels;
    };
    for (const Row row : {Row{2, 3}, Row{1, 1}, Row{0, 1}}) {
        SCOPED_TRACE(row.mode);
        const TvImage *image = engine.GetImageFromCam(device, row.mode, 0, 200, 85, 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->channels, row.channels);
        EXPECT_EQ(image->dpi_x, 200);
        EXPECT_EQ(image->quality, 85);
        const cv::Mat picture = Copy(image);
        ASSERT_EQ(picture.size(), cv::Size(800, 600));
        if (row.mode == 2) {
            EXPECT_EQ(picture.at<cv::Vec3b>(350, 500), cv::Vec3b(200, 40, 40)) << "RGB order kept";
        } else if (row.mode == 1) {
            // The weights add up to 1024, hence the shift by 10: 61200 + 24040 + 4680 = 89920,
            // which gives 87. With red and blue swapped it would be 58, far outside the tolerance
            // of 2.
            EXPECT_NEAR(picture.at<uint8_t>(350, 500), (306 * 200 + 601 * 40 + 117 * 40) >> 10, 2);
        } else {
            // Mode 0 has two tones only: no pixel may lie between 0 and 255.
            EXPECT_EQ(cv::countNonZero((picture != 0) & (picture != 255)), 0);
            EXPECT_EQ(picture.at<uint8_t>(50, 50), 0) << "the black square stays black";
        }
    }
}

TEST_F(FileSourceAbi, APictureStoredSidewaysWithATagIsTheCamerasUprightPicture)
{
    // A phone's photograph as the camera: stored turned left, tagged to be turned right.
    cv::Mat stored;
    // The file holds a picture 600 wide and 800 high with the square at the bottom left.
    // Orientation 6 asks for a quarter turn to the right, which brings back 800x600 and the top
    // left.
    cv::rotate(MarkedFrame(), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    const QString path = folder + QStringLiteral("/phone.jpg");
    ASSERT_TRUE(enginetest::SavePicture(stored, path));
    const QByteArray bytes = testsupport::ReadFile(path);
    const std::vector<uint8_t> tagged
        = testsupport::WithExifOrientation(std::vector<uint8_t>(bytes.begin(), bytes.end()), 6);
    ASSERT_TRUE(testsupport::WriteFile(path, QByteArray(reinterpret_cast<const char *>(tagged.data()), qsizetype(tagged.size()))));
    ASSERT_NE(OpenPath(path), 0);
    EXPECT_EQ(engine.GetCurtResolutionWidth(device), 800);
    EXPECT_EQ(engine.GetCurtResolutionHeight(device), 600);
    const cv::Mat picture = Photograph();
    ASSERT_EQ(picture.size(), cv::Size(800, 600));
    // The probe keeps 10 pixels away from the edges of the square and allows up to 30, because
    // JPEG blurs edges and shifts values. Had the tag been ignored, this spot would be grey, near
    // 128.
    EXPECT_LT(Mean(picture, cv::Rect(10, 10, 80, 80)), 30) << "the black square at the top left";
    EXPECT_GT(Mean(picture, cv::Rect(700, 500, 80, 80)), 100);
}

TEST_F(FileSourceAbi, AutomaticCropStraightensAPhotographedPage)
{
    Sheet page;
    page.degrees = 10;
    ASSERT_NE(OpenScene(testscenes::Desk({1600, 1200}, {page})), 0);
    engine.SetVideoPos(device, 0, 0, 640, 480);
    engine.StartPreview(device);
    engine.EnableAutoCrop(device, 1);
    const cv::Mat cropped = Photograph();
    // Both tolerances are about two percent of the expected side.
    EXPECT_NEAR(cropped.cols, 700, 14);
    EXPECT_NEAR(cropped.rows, 990, 20);
    // On a 700x990 crop this probes a 70 pixel square at (78, 90), where the page's printing
    // starts. Margins or an upside-down page would be too light there.
    EXPECT_LT(Mean(cropped, cv::Rect(cropped.cols / 10 + 8, cropped.rows / 12 + 8, 70, 70)), 90) << "upright";

    // The preview outlines the page it would cut.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const cv::Mat shown = host.LastFrame();
        // No frame may have been presented yet. Returning false makes the wait try again.
        if (shown.empty())
            return false;
        cv::Mat green;
        // Only strong green with little red and blue counts, so white paper and grey tones are
        // left out.
        cv::inRange(shown, cv::Scalar(0, 180, 0), cv::Scalar(80, 255, 80), green);
        return cv::countNonZero(green) > 500;
    }));

    engine.EnableAutoCrop(device, 0);
    EXPECT_EQ(Photograph().size(), cv::Size(1600, 1200));
}

TEST_F(FileSourceAbi, AutomaticCropWithoutADocumentDeliversTheWholeFrame)
{
    ASSERT_NE(OpenScene(testscenes::Desk({800, 600}, {})), 0);
    engine.EnableAutoCrop(device, 1);
    EXPECT_EQ(Photograph().size(), cv::Size(800, 600));
}

TEST_F(FileSourceAbi, RemovesThePapersBackground)
{
    Sheet page;
    page.degrees = -3;
    page.colour = cv::Scalar(210, 200, 178);
    cv::Mat scene = testscenes::Desk({1600, 1200}, {page});
    testscenes::UnevenLight(scene, 0.6);
    ASSERT_NE(OpenScene(scene), 0);
    engine.EnableAutoCrop(device, 1);
    // Both photographs are taken of the same scene with the same crop. The size check below is
    // what lets one rectangle mark the same piece of paper in both.
    const cv::Mat plain = Photograph(2, 0);
    const cv::Mat clean = Photograph(2, 1);
    ASSERT_EQ(plain.size(), clean.size());
    for (int x : {60, clean.cols - 60}) {
        SCOPED_TRACE(x);
        // Looks at the bottom margin near both sides, as the light is uneven. For x = 60 it covers
        // columns 40 to 80, from 60 to 30 rows above the lower edge.
        const cv::Rect margin(x - 20, clean.rows - 60, 40, 30);
        EXPECT_LT(Mean(plain, margin), 220) << "the paper is tinted and shaded";
        EXPECT_GE(Mean(clean, margin), 248) << "and comes out white";
    }
    EXPECT_LT(Mean(clean, cv::Rect(clean.cols / 10 + 8, clean.rows / 12 + 8, 60, 60)), 80) << "ink stays";
}

TEST_F(FileSourceAbi, TwoFacesComeOutOneAboveTheOther)
{
    struct Row {
        const char *name;
        cv::Point2f blue, yellow;
    };
    // The centres are chosen to give both orders: yellow is the left card in the first row, blue
    // the upper one in the second.
    const Row rows[] = {{"side by side", {1150, 600}, {450, 620}}, {"one above the other", {800, 300}, {820, 880}}};
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Sheet blue, yellow;
        blue.size = yellow.size = {540, 340};
        blue.colour = cv::Scalar(170, 200, 250);
        yellow.colour = cv::Scalar(250, 235, 160);
        blue.centre = row.blue;
        yellow.centre = row.yellow;
        blue.degrees = 4;
        yellow.degrees = -3;
        const QString path = folder + QStringLiteral("/faces%1.png").arg(n++);
        ASSERT_TRUE(enginetest::SavePicture(testscenes::Desk({1600, 1200}, {blue, yellow}), path));
        // OpenPath replaces the handle, so the device of the previous row is closed here.
        if (device)
            engine.CloseVideoDevice(device);
        ASSERT_NE(OpenPath(path), 0);
        const cv::Mat both = Copy(engine.GetImageFromCamD(device, 2, 0, 200, 75, 0));
        EXPECT_NEAR(both.cols, 540, 12);
        // Two cards of 340 stacked make 680, at the width of one card.
        EXPECT_NEAR(both.rows, 680, 16);
        // The left (or upper) one on top: the yellow card here or the blue one.
        const bool yellowFirst = row.yellow.x < row.blue.x - 100 || row.yellow.y < row.blue.y - 100;
        // One strip inside each card, 40 pixels in from the sides: rows 200 to 260 lie in the
        // upper card's 340, and the other strip ends 20 rows above the bottom.
        const cv::Scalar top = cv::mean(both(cv::Rect(40, 200, both.cols - 80, 60)));
        const cv::Scalar bottom = cv::mean(both(cv::Rect(40, both.rows - 60, both.cols - 80, 40)));
        // Compares blue with red inside one strip, so overall brightness matters little. The
        // yellow card has 160 against 250 and passes the test of being 30 lower; the blue one has
        // 250 against 170 and does not.
        EXPECT_EQ(top[2] < top[0] - 30, yellowFirst) << top;
        EXPECT_EQ(bottom[2] < bottom[0] - 30, !yellowFirst) << bottom;
    }

    // With one document only, the same as a one-face photograph.
    Sheet single;
    ASSERT_TRUE(enginetest::SavePicture(testscenes::Desk({1600, 1200}, {single}), folder + QStringLiteral("/one.png")));
    engine.CloseVideoDevice(device);
    ASSERT_NE(OpenPath(folder + QStringLiteral("/one.png")), 0);
    EXPECT_EQ(Copy(engine.GetImageFromCamD(device, 2, 0, 200, 75, 0)).size(), cv::Size(1600, 1200));
    // With a single document the two-face call obeys the automatic crop switch: the whole frame
    // before, the cut-out page from here on.
    engine.EnableAutoCrop(device, 1);
    EXPECT_NEAR(Copy(engine.GetImageFromCamD(device, 2, 0, 200, 75, 0)).cols, 700, 14);
}

TEST_F(FileSourceAbi, RotationTurnsPreviewAndPhotographs)
{
    ASSERT_NE(OpenScene(MarkedFrame()), 0);
    struct Step {
        void (CameraEngine::*turn)(TvDevice) const;
        int bian;
        cv::Size size;
        cv::Point marker; // where the frame's top-left corner ends up
    };
    // The turns add up, so each row starts from the one before and the order cannot be changed.
    // The square's centre (50, 50) goes to (550, 50) when the 800x600 frame is turned right. Four
    // right turns bring it back, and the last row turns left from there. VideoIsBian is 1 while
    // width and height are swapped.
    const Step steps[] = {
        {&CameraEngine::RotateRight, 1, {600, 800}, {550, 50}},
        {&CameraEngine::RotateRight, 0, {800, 600}, {750, 550}},
        {&CameraEngine::RotateRight, 1, {600, 800}, {50, 750}},
        {&CameraEngine::RotateRight, 0, {800, 600}, {50, 50}},
        {&CameraEngine::RotateLeft, 1, {600, 800}, {50, 750}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        (engine.*steps[i].turn)(device);
        EXPECT_EQ(engine.VideoIsBian(device), steps[i].bian);
        const cv::Mat picture = Photograph();
        EXPECT_EQ(picture.size(), steps[i].size);
        // A 40 pixel box around the expected centre leaves 30 pixels of the square on each side,
        // so small rounding in the turn does no harm.
        EXPECT_LT(Mean(picture, cv::Rect(steps[i].marker - cv::Point(20, 20), cv::Size(40, 40))), 10);
    }
}

TEST_F(FileSourceAbi, ZoomCropsTheCentreInSteps)
{
    ASSERT_NE(OpenScene(MarkedFrame()), 0);
    engine.ZoomIn(device);
    // One step in shows 640 of 800 columns, a factor of 1.25.
    EXPECT_NEAR(Photograph().cols, 640, 1);
    engine.ZoomOut(device);
    EXPECT_EQ(Photograph().cols, 800);
    engine.ZoomOut(device); // already the whole picture
    EXPECT_EQ(Photograph().cols, 800);
    // More steps than needed, to run into the limit: 800 / 8 = 100.
    for (int i = 0; i < 30; ++i)
        engine.ZoomIn(device);
    EXPECT_NEAR(Photograph().cols, 100, 1) << "at most eight times";
    // Leaves any zoom in one call, without stepping back out.
    engine.VideoFit(device);
    EXPECT_EQ(Photograph().size(), cv::Size(800, 600));
}

TEST_F(FileSourceAbi, ADraggedSelectionCropsLaterPhotographsUntilCleared)
{
    ASSERT_NE(OpenScene(MarkedFrame()), 0);
    engine.SetVideoPos(device, 30, 40, 400, 300); // the frame shows at half size

    // Without the selection mode a drag does nothing.
    engine.PreviewMouse(device, TV_MOUSE_PRESS, 100, 50);
    engine.PreviewMouse(device, TV_MOUSE_RELEASE, 300, 250);
    EXPECT_EQ(Photograph().size(), cv::Size(800, 600));

    engine.SetSelect(device);
    engine.PreviewMouse(device, TV_MOUSE_PRESS, 0, 0);
    // The mode stays on after a click, since the drag that follows needs no new SetSelect.
    engine.PreviewMouse(device, TV_MOUSE_RELEASE, 1, 1); // a click selects nothing
    engine.PreviewMouse(device, TV_MOUSE_PRESS, -20, -20); // held to the picture's edge
    engine.PreviewMouse(device, TV_MOUSE_MOVE, 120, 80);
    engine.PreviewMouse(device, TV_MOUSE_RELEASE, 150, 100);
    cv::Mat picture = Photograph();
    // The press is held to (0, 0) and the release is at (150, 100). At half size that is 300x200
    // in the frame. The move to (120, 80) on the way does not decide the result.
    EXPECT_NEAR(picture.cols, 300, 2);
    EXPECT_NEAR(picture.rows, 200, 2);
    EXPECT_LT(Mean(picture, cv::Rect(10, 10, 60, 60)), 10) << "the frame's top-left part";
    EXPECT_EQ(Photograph().size(), picture.size()) << "for every later photograph";

    // A second call drops the selection made before, so the whole frame is back.
    engine.SetSelect(device);
    EXPECT_EQ(Photograph().size(), cv::Size(800, 600));
}

TEST_F(FileSourceAbi, PresentsAreaSizedFramesAndStopsWhenClosed)
{
    ASSERT_NE(OpenScene(MarkedFrame()), 0);
    engine.SetVideoPos(device, 10, 20, 400, 200);
    engine.StartPreview(device);
    ASSERT_TRUE(testsupport::WaitFor([&] { return host.Presented() >= 3; }));
    const cv::Mat shown = host.LastFrame();
    // The height limits the fit: 600 to 200 is a third, so the picture is about 267 wide with bars
    // of about 67 on each side. The square shrinks to about 33 pixels, from column 67 to 100, and
    // the probe at 70 to 90 lies inside it.
    ASSERT_EQ(shown.size(), cv::Size(400, 200));
    // A 4:3 frame in a wide area: fitted in the middle, black on both sides.
    EXPECT_EQ(Mean(shown, cv::Rect(0, 0, 60, 200)), 0);
    EXPECT_NEAR(Mean(shown, cv::Rect(200, 100, 60, 60)), 128, 2);
    EXPECT_LT(Mean(shown, cv::Rect(70, 5, 20, 20)), 10) << "the marker at the picture's top left";

    engine.SetVideoPos(device, 0, 0, 320, 240);
    ASSERT_TRUE(testsupport::WaitFor([&] { return host.LastSize() == cv::Size(320, 240); }));

    engine.CloseVideoDevice(device);
    // Keeps TearDown from closing the same handle again.
    device = 0;
    const int presented = host.Presented();
    // Long enough for a frame still under way to arrive and be counted.
    QThread::msleep(300);
    EXPECT_EQ(host.Presented(), presented) << "nothing is presented after the close returns";
}

TEST_F(FileSourceAbi, AutomaticCapturePostsOncePerPlacedDocument)
{
    Sheet page;
    page.size = {500, 700};
    ASSERT_TRUE(enginetest::SavePicture(testscenes::Desk({1024, 768}, {}), folder + QStringLiteral("/a_empty.png")));
    page.centre = {512, 384};
    ASSERT_TRUE(enginetest::SavePicture(testscenes::Desk({1024, 768}, {page}), folder + QStringLiteral("/b_page.png")));
    // The folder itself is the source, and the name prefixes put the empty desk before the page.
    ASSERT_NE(OpenPath(folder), 0);
    engine.StartPreview(device);
    engine.EnableAutoGrap(device, 1);
    // The empty desk shows for four seconds, then the page is there and stays still.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(testsupport::WaitFor([&] { return host.Posted(TV_MSG_AUTO_CAPTURE) > 0; }, 8000));
    EXPECT_GT(clock.elapsed(), 4500) << "not before the page was laid down and had settled";
    // Watches on until 7.6 seconds after the start, so a second message for the same page would be
    // counted. The maximum with 0 covers a message that came later than that, where the difference
    // would be negative.
    QThread::msleep(std::max<qint64>(0, 7600 - clock.elapsed()));
    EXPECT_EQ(host.Posted(TV_MSG_AUTO_CAPTURE), 1);
}

TEST_F(FileSourceAbi, PlaysVideoFilesInALoop)
{
    struct Row {
        const char *file;
        const char *codec;
    };
    for (const Row row : {Row{"clip.avi", "mjpeg"}, Row{"clip.mkv", "mpeg4"}}) {
        SCOPED_TRACE(row.file);
        const QString path = folder + QLatin1Char('/') + QLatin1String(row.file);
        QProcess ffmpeg;
        // Needs the ffmpeg program on the search path. The clip has 10 frames: one second at 10 a
        // second.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=10:duration=1"),
                      QStringLiteral("-c:v"), QLatin1String(row.codec), QStringLiteral("-y"), path});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
        if (device)
            engine.CloseVideoDevice(device);
        // The host goes on counting over both rows, so the count before opening is subtracted. The
        // 16 presentations awaited below are more than the clip's 10 frames.
        const int before = host.Presented();
        ASSERT_NE(OpenPath(path), 0);
        EXPECT_EQ(engine.GetResolutionNum(device), 3);
        EXPECT_EQ(engine.GetCurtResolutionWidth(device), 320);
        engine.StartPreview(device);
        // One second of video, played on past its end.
        EXPECT_TRUE(testsupport::WaitFor([&] { return host.Presented() - before >= 16; }, 6000));
        EXPECT_EQ(Photograph().size(), cv::Size(320, 240));
        engine.SetResolution(device, 160, 120);
        EXPECT_EQ(Photograph().size(), cv::Size(160, 120));
    }
}

TEST_F(FileSourceAbi, BadSourcesGiveADeviceWithoutPictures)
{
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/broken.jpg"), QByteArray("\xff\xd8\xff\xe0 not a picture", 20)));
    // A folder whose only picture cannot be decoded, as opposed to the empty folder below.
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/rubbish/x.png"), QByteArray(5000, 'x')));
    QDir(folder).mkpath(QStringLiteral("empty"));
    const QString fifo = folder + QStringLiteral("/fifo.avi");
    // Opening a pipe for reading normally blocks until somebody writes to it, and nobody does
    // here. An engine that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString &name : {QStringLiteral("missing.png"), QStringLiteral("broken.jpg"), QStringLiteral("rubbish"),
                                QStringLiteral("empty"), QStringLiteral("fifo.avi")}) {
        SCOPED_TRACE(name.toStdString());
        if (device)
            engine.CloseVideoDevice(device);
        // A source that cannot be read still gives a handle. The failure shows only in the answers
        // that follow: no photograph, no resolutions and no recording.
        ASSERT_NE(OpenPath(folder + QLatin1Char('/') + name), 0);
        engine.StartPreview(device);
        EXPECT_EQ(engine.GetImageFromCam(device, 2, 0, 200, 75, 0), nullptr);
        EXPECT_EQ(engine.GetResolutionNum(device), 0);
        EXPECT_EQ(engine.StartRecord(device, (folder + QStringLiteral("/r.avi")).toUtf8().constData(), 0, 0), 0);
    }
    // Camera 1 is a real camera, and there is none here.
    const TvDevice second = engine.CreateVideoDevice(1, 0, host.Window());
    EXPECT_NE(second, 0);
    EXPECT_EQ(engine.GetImageFromCam(second, 2, 0, 200, 75, 0), nullptr);
    engine.CloseVideoDevice(second);
    // Handles the engine never gave, or already closed, do nothing.
    for (TvDevice handle : {TvDevice(0), TvDevice(987654), second}) {
        // Zero, a made-up number and the handle just closed. Calls without a result pass by
        // returning at all; the others answer null or 0.
        engine.StartPreview(handle);
        engine.ZoomIn(handle);
        engine.PreviewMouse(handle, TV_MOUSE_PRESS, 1, 1);
        EXPECT_EQ(engine.GetImageFromCam(handle, 2, 0, 200, 75, 0), nullptr);
        EXPECT_EQ(engine.GetResolutionNum(handle), 0);
        EXPECT_EQ(engine.VideoIsBian(handle), 0);
        EXPECT_EQ(engine.StartRecord(handle, "x.avi", 0, 0), 0);
        engine.StopRecord(handle);
        engine.CloseVideoDevice(handle);
    }
}
