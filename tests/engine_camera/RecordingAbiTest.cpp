// Recordings made through the engine's C interface, checked with ffprobe.
#include "EngineTestSupport.h"
#include "TestScenes.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

namespace {

// Gives a test a live preview before recording starts: the engine is bound, a 1600 x 1200 picture
// of a desk is written and made the source, and a device is created and started on it. GoogleTest
// skips the test body when an ASSERT in SetUp fails, but still runs TearDown.
class RecordingAbi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.BindPath(enginetest::EnginePath()));
        testscenes::Sheet page;
        page.degrees = 5;
        const QString scene = folder + QStringLiteral("/scene.png");
        ASSERT_TRUE(enginetest::SavePicture(testscenes::Desk({1600, 1200}, {page}), scene));
        enginetest::UseSource(scene);
        engine.InitStack();
        device = engine.CreateVideoDevice(0, 0, host.Window());
        ASSERT_NE(device, 0);
        engine.SetVideoPos(device, 0, 0, 320, 240);
        engine.StartPreview(device);
    }
    void TearDown() override
    {
        // The device is 0 when SetUp stopped early or when a test closed it itself, so it is not
        // closed a second time here.
        if (device)
            engine.CloseVideoDevice(device);
        engine.UnInitStack();
    }
    int Start(const QString &path, int sizeIndex)
    {
        // The temporary QByteArray lives until the end of this statement, so the path pointer is
        // valid only during the call.
        return engine.StartRecord(device, path.toUtf8().constData(), 0, sizeIndex);
    }

    CameraEngine engine;
    enginetest::Host host;
    QString folder = testsupport::MakeTempFolder(QStringLiteral("record"));
    TvDevice device = 0;
};

} // namespace

TEST_F(RecordingAbi, TheExtensionChoosesTheContainerAndTheIndexTheSize)
{
    struct Row {
        const char *file;
        int sizeIndex;
        const char *format;
        const char *codec;
        int width, height;
    };
    // Index 0 gives 640 x 480 and index 1 the scene's full 1600 x 1200. The upper-case AVI shows
    // that the extension's case does not matter.
    const Row rows[] = {{"take.wmv", 0, "asf", "wmv2", 640, 480}, {"take.AVI", 1, "avi", "mjpeg", 1600, 1200}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = folder + QLatin1Char('/') + QLatin1String(row.file);
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(Start(path, row.sizeIndex), 1);
        QThread::msleep(2000);
        // The count is taken late in the recording and must still grow within the next 200 ms, so
        // a preview that froze when recording began fails here.
        const int presented = host.Presented();
        QThread::msleep(200);
        EXPECT_GT(host.Presented(), presented) << "the preview goes on while recording";
        engine.StopRecord(device);
        // Read after StopRecord returns, so it covers both sleeps and the time the calls took.
        // With 2.2 s measured, a duration from 1.7 to 2.7 s passes.
        const double recorded = clock.elapsed() / 1000.0;
        const auto probe = enginetest::Probe(path);
        EXPECT_TRUE(probe.value(QStringLiteral("format_name")).contains(QLatin1String(row.format)))
            << probe.value(QStringLiteral("format_name")).toStdString();
        EXPECT_EQ(probe.value(QStringLiteral("codec_name")), QLatin1String(row.codec));
        EXPECT_EQ(probe.value(QStringLiteral("width")).toInt(), row.width);
        EXPECT_EQ(probe.value(QStringLiteral("height")).toInt(), row.height);
        EXPECT_NEAR(probe.value(QStringLiteral("duration")).toDouble(), recorded, 0.5);
        // Ten frames in about 2.2 s is less than five a second, so a slow machine still passes
        // while a nearly empty file does not.
        EXPECT_GE(probe.value(QStringLiteral("nb_read_frames")).toInt(), 10);
    }
}

TEST_F(RecordingAbi, ClosingTheDeviceFinishesTheRecording)
{
    const QString path = folder + QStringLiteral("/closed.avi");
    ASSERT_EQ(Start(path, 0), 1);
    QThread::msleep(1200);
    // There is no StopRecord before this on purpose. The file is probed right after the call, so
    // closing must have completed it by the time it returns.
    engine.CloseVideoDevice(device);
    // Tells TearDown that the device is already closed.
    device = 0;
    const auto probe = enginetest::Probe(path);
    EXPECT_EQ(probe.value(QStringLiteral("codec_name")), QStringLiteral("mjpeg"));
    EXPECT_NEAR(probe.value(QStringLiteral("duration")).toDouble(), 1.2, 0.5);
}

TEST_F(RecordingAbi, RefusesWhatItCannotRecord)
{
    EXPECT_EQ(Start(folder + QStringLiteral("/take.mp4"), 0), 0);
    EXPECT_EQ(Start(folder + QStringLiteral("/take"), 0), 0);
    EXPECT_EQ(Start(folder + QStringLiteral("/no/such/folder/take.avi"), 0), 0);
    // Only indexes 0 and 1 name a size of this source, so 2 and -1 test both sides of the range.
    EXPECT_EQ(Start(folder + QStringLiteral("/take.avi"), 2), 0);
    EXPECT_EQ(Start(folder + QStringLiteral("/take.avi"), -1), 0);
    EXPECT_EQ(engine.StartRecord(device, nullptr, 0, 0), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("scene.png")}) << "no file left behind";
    engine.StopRecord(device); // nothing to stop

    // One recording at a time: a second start leaves the first one going.
    ASSERT_EQ(Start(folder + QStringLiteral("/first.wmv"), 0), 1);
    EXPECT_EQ(Start(folder + QStringLiteral("/second.wmv"), 0), 0);
    QThread::msleep(800);
    // Ends the first recording, which must have outlived the refused second start and still give a
    // readable wmv2 file.
    engine.StopRecord(device);
    EXPECT_EQ(enginetest::Probe(folder + QStringLiteral("/first.wmv")).value(QStringLiteral("codec_name")),
              QStringLiteral("wmv2"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/second.wmv")));
}

// A file of the recording's name, whatever made it, is never replaced: the recording is
// refused and the host takes another name; one that then records works as usual.
TEST_F(RecordingAbi, AnExistingFileIsNeverReplaced)
{
    for (const char *name : {"taken.avi", "taken.wmv"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(testsupport::WriteFile(path, "another program's file"));
        // Refusing is not enough: the bytes are compared afterwards, since opening the file for
        // writing could already have emptied it.
        EXPECT_EQ(Start(path, 0), 0);
        EXPECT_EQ(testsupport::ReadFile(path), QByteArray("another program's file"));
    }
    ASSERT_EQ(Start(folder + QStringLiteral("/free.avi"), 0), 1);
    QThread::msleep(300);
    engine.StopRecord(device);
    EXPECT_EQ(enginetest::Probe(folder + QStringLiteral("/free.avi")).value(QStringLiteral("codec_name")),
              QStringLiteral("mjpeg"));
}

TEST_F(RecordingAbi, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten)
{
    // The file size limit makes writes fail as on a full disk, in this process only.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns an
    // error (EFBIG) that the recorder can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, to 409600 bytes. The hard limit stays as it was, so the old soft
    // limit can be restored without privileges.
    small.rlim_cur = 400 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString path = folder + QStringLiteral("/full.avi");
    // The result is kept and asserted only after the limit and the handler are back. An ASSERT
    // here would return at once and leave the later tests with the small limit.
    const int started = Start(path, 1);
    QThread::msleep(2500);
    engine.StopRecord(device);
    // The limit goes up before the handler returns, so a write past 400 KB cannot meet the default
    // action in between.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(started, 1);
    EXPECT_LE(QFileInfo(path).size(), qint64(small.rlim_cur));
    const auto probe = enginetest::Probe(path);
    EXPECT_EQ(probe.value(QStringLiteral("codec_name")), QStringLiteral("mjpeg")) << "what was written plays";
    EXPECT_GE(probe.value(QStringLiteral("nb_read_frames")).toInt(), 1);

    // And the next recording works as usual.
    ASSERT_EQ(Start(folder + QStringLiteral("/after.avi"), 0), 1);
    QThread::msleep(500);
    engine.StopRecord(device);
    EXPECT_EQ(enginetest::Probe(folder + QStringLiteral("/after.avi")).value(QStringLiteral("codec_name")),
              QStringLiteral("mjpeg"));
}

TEST_F(RecordingAbi, AVanishedFolderStopsTheRecording)
{
    const QString sub = folder + QStringLiteral("/Record");
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_EQ(Start(sub + QStringLiteral("/gone.wmv"), 0), 1);
    QThread::msleep(600);
    // Linux lets an open file be removed, so a recorder holding the file open need not get a write
    // error from this. The wait that follows leaves it running for a while without its folder.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    QThread::msleep(1200);
    engine.StopRecord(device);
    // Neither the running recording nor the stop may bring the folder back.
    EXPECT_FALSE(QFileInfo::exists(sub));

    ASSERT_EQ(Start(folder + QStringLiteral("/next.wmv"), 0), 1);
    QThread::msleep(600);
    engine.StopRecord(device);
    EXPECT_EQ(enginetest::Probe(folder + QStringLiteral("/next.wmv")).value(QStringLiteral("codec_name")),
              QStringLiteral("wmv2"));
}
