/*
 * Exercises TakePhotograph, RecordingPath and the CameraEngine binding against test engines loaded
 * as shared libraries. The fixture binds an engine, sets the frame it will deliver and builds a
 * CaptureContext from the settings file, the engine and the capture parameters. A test then
 * changes parameters or the stored counter, takes a photograph and compares the result, the saved
 * file, the counter, the strip and the main window's messages. The strip is filled during the
 * call, while messages need the event loop, so tests wait or process events before reading them.
 */
#include "camera/CameraEngine.h"
#include "capture/TakePhotograph.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"
#include "platform/Messages.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString TestEnginePath()
{
    return testsupport::BinFolder() + QStringLiteral("/libTervioTestEngine.so");
}


class MainWindowStub : public platform::MessageTarget
{
public:
    intptr_t OnMessage(const platform::Message &m) override
    {
        messages.push_back(m);
        return 0;
    }
    std::vector<platform::Message> messages;
};

class TakePhotographTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.BindPath(TestEnginePath()));
        configure = reinterpret_cast<decltype(configure)>(engine.Library().Symbol("TestEngine_Configure"));
        lastCall = reinterpret_cast<decltype(lastCall)>(engine.Library().Symbol("TestEngine_LastCall"));
        ASSERT_TRUE(configure && lastCall);
        configure(800, 600, 3, 800, 600, 0, 0);

        source.params.pictureExtension = QStringLiteral("jpg");
        source.params.colourMode = 2;
        source.params.quality = 75;
        source.params.dpi = 200;
        source.params.resolutionIndex = 1; // 800 x 600, the current size
        source.params.recordingExtension = QStringLiteral("avi");

        context.device = engine.CreateVideoDevice(0, 0, nullptr);
        context.pictureFolder = folder + QStringLiteral("/Picture");
        context.recordFolder = folder + QStringLiteral("/Record");
        // With this value photographs are named after the counter, so 41 gives 41.jpg.
        context.namingMethod = 2;
        context.addPicture = [this](const QString &path, const imagekit::Picture &picture) {
            strip.push_back({path, picture});
        };
        context.mainWindow = mainWindow.Handle();
        // Only the picture folder is made. Tests that want a save to fail point pictureFolder at a
        // name that was not created.
        QDir().mkpath(context.pictureFolder);
    }

    // Members are built in the order they are declared, so ini can use folder, and context can
    // take ini, engine and source. Changing source.params after SetUp affects the next photograph,
    // because the context reads its parameters through source.
    QString folder = testsupport::MakeTempFolder(QStringLiteral("photo"));
    settings::CIniFile ini{folder + QStringLiteral("/QLTX.ini")};
    CameraEngine engine;
    // Sets what the test engine delivers: frame width and height, channels (3 for colour, 1 for
    // grey), current width and height, 1 for a quarter turn, and 1 for no picture at all.
    void (*configure)(int, int, int, int, int, int, int) = nullptr;
    // Copies the arguments of the latest capture into the caller's array, for which the tests
    // provide seven ints.
    int (*lastCall)(int *) = nullptr;
    FixedCaptureParameters source;
    MainWindowStub mainWindow;
    CaptureContext context{ini, engine, source};
    std::vector<std::pair<QString, imagekit::Picture>> strip;
};

TEST_F(TakePhotographTest, IntegerNameQualityAndDpiReachTheSavedFile)
{
    ini.WriteInt(settings::kPictureIndex, 41);
    const PhotographResult result = TakePhotograph(context, false);
    EXPECT_TRUE(result.captured);
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.path, context.pictureFolder + QStringLiteral("/41.jpg"));
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 42);

    int args[7];
    EXPECT_EQ(lastCall(args), 1);
    EXPECT_EQ(args[1], 2);   // colour mode
    EXPECT_EQ(args[2], 0);
    EXPECT_EQ(args[3], 200);
    EXPECT_EQ(args[4], 75);  // quality
    EXPECT_EQ(args[5], 0);   // background kept
    EXPECT_EQ(args[6], 1);   // one face

    imagekit::Picture saved;
    ASSERT_TRUE(saved.Load(result.path, core::ImageType::Jpeg));
    EXPECT_EQ(saved.Width(), 800);
    EXPECT_EQ(saved.Height(), 600);
    EXPECT_EQ(saved.DpiX(), 200);
    EXPECT_EQ(saved.DpiY(), 200);

    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0].first, result.path);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !mainWindow.messages.empty(); }));
    EXPECT_EQ(mainWindow.messages[0].id, msg::kCommand);
    EXPECT_EQ(mainWindow.messages[0].wparam, msg::kCommandPictureSaved);
    EXPECT_EQ(context.lastColourMode, 2);
    EXPECT_EQ(context.lastQuality, 75);
}

// The saved size is the frame size times chosen over current resolution. Index 2 against 800 x 600
// gives 1600 / 800 = 2 and 1200 / 600 = 2, so the cropped 400 x 300 frame is saved as 800 x 600;
// index 0 gives 640 / 800 = 0.8. An index outside the list, or a current size of zero, which
// cannot be divided by, leaves the frame as it came.
TEST_F(TakePhotographTest, ResamplingFollowsTheChosenResolution)
{
    struct Row
    {
        int frameW, frameH, currentW, currentH, chosenIndex, bian, savedW, savedH;
    };
    const Row rows[] = {
        {800, 600, 800, 600, 1, 0, 800, 600},     // chosen equals current: engine size kept
        {800, 600, 800, 600, 2, 0, 1600, 1200},   // 1600 x 1200 chosen, 800 x 600 current
        {800, 600, 800, 600, 0, 0, 640, 480},
        {600, 800, 800, 600, 2, 1, 1200, 1600},   // a quarter turn exchanges the scales
        {400, 300, 800, 600, 2, 0, 800, 600},     // a cropped picture scales by the same factors
        {800, 600, 800, 600, -1, 0, 800, 600},    // no choice
        {800, 600, 800, 600, 9, 0, 800, 600},     // beyond the list
        {800, 600, 0, 0, 2, 0, 800, 600},         // an engine that knows no current size
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.frameW << "x" << row.frameH << " index " << row.chosenIndex);
        configure(row.frameW, row.frameH, 3, row.currentW, row.currentH, row.bian, 0);
        source.params.resolutionIndex = row.chosenIndex;
        const PhotographResult result = TakePhotograph(context, false);
        ASSERT_TRUE(result.saved);
        imagekit::Picture saved;
        ASSERT_TRUE(saved.Load(result.path));
        EXPECT_EQ(saved.Width(), row.savedW);
        EXPECT_EQ(saved.Height(), row.savedH);
    }
}

// Index 1 matches the current size, so no scaling takes part: two faces of 600 rows, stacked, give
// 1200. The last recorded argument is 2 here, where a single face gives 1.
TEST_F(TakePhotographTest, BothFacesComeAsOnePictureAndEveryFormatSaves)
{
    struct Row
    {
        const char *ext;
        core::ImageType type;
    };
    const Row rows[] = {{"jpg", core::ImageType::Jpeg}, {"bmp", core::ImageType::Bmp}, {"tif", core::ImageType::Tiff}, {"png", core::ImageType::Png}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ext);
        source.params.pictureExtension = QString::fromLatin1(row.ext);
        const PhotographResult result = TakePhotograph(context, true);
        ASSERT_TRUE(result.saved);
        EXPECT_TRUE(result.path.endsWith(QLatin1Char('.') + QLatin1String(row.ext)));
        imagekit::Picture saved;
        ASSERT_TRUE(saved.Load(result.path, row.type));
        EXPECT_EQ(saved.Height(), 1200) << "both faces, one above the other";
        EXPECT_EQ(saved.DpiX(), 200);
        int args[7];
        lastCall(args);
        EXPECT_EQ(args[6], 2);
    }
}

TEST_F(TakePhotographTest, GreyFramesAndBackgroundRemovalArePassedThrough)
{
    configure(320, 240, 1, 800, 600, 0, 0);
    source.params.colourMode = 1;
    source.params.removeBackground = true;
    source.params.resolutionIndex = -1;
    source.params.pictureExtension = QStringLiteral("png");
    const PhotographResult result = TakePhotograph(context, false);
    ASSERT_TRUE(result.saved);
    int args[7];
    lastCall(args);
    EXPECT_EQ(args[1], 1);
    EXPECT_EQ(args[5], 1);
    imagekit::Picture saved;
    ASSERT_TRUE(saved.Load(result.path));
    EXPECT_TRUE(saved.IsGrey());
}

TEST_F(TakePhotographTest, NoPictureFromTheEngineSavesNothingButUsesTheNumber)
{
    // The last argument makes the engine return no picture. The number is used up all the same, 5
    // becoming 6, so the file names will have a gap.
    configure(800, 600, 3, 800, 600, 0, 1);
    ini.WriteInt(settings::kPictureIndex, 5);
    const PhotographResult result = TakePhotograph(context, false);
    EXPECT_FALSE(result.captured);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 6);
    EXPECT_FALSE(QFileInfo::exists(result.path));
    EXPECT_TRUE(strip.empty());
    // Gives a message posted by mistake the chance to arrive; without this the list would be empty
    // either way.
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindow.messages.empty());
}

// The counter goes back to the settings file while the picture is taken and saved; by
// the time the strip receives the photograph it is there, for photographs that come in
// a row as for one whose save fails.
TEST_F(TakePhotographTest, TheCounterIsWrittenBackBeforeThePhotographIsHandedOn)
{
    ini.WriteInt(settings::kPictureIndex, 7);
    std::vector<int> counterSeen;
    // Replaces the fixture's strip and reads the counter at the moment a photograph is handed on.
    // Reading it after TakePhotograph returned would not show the order.
    context.addPicture = [&](const QString &, const imagekit::Picture &) {
        counterSeen.push_back(ini.ReadInt(settings::kPictureIndex, -1));
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(TakePhotograph(context, false).saved);
    EXPECT_EQ(counterSeen, (std::vector<int>{8, 9, 10, 11, 12}));
    // This folder does not exist, so the sixth save fails. back() would still be 12 if the
    // callback had not run, so 13 shows both the hand-on and the counter.
    context.pictureFolder = folder + QStringLiteral("/missing");
    EXPECT_FALSE(TakePhotograph(context, false).saved);
    EXPECT_EQ(counterSeen.back(), 13);
}

// captured and saved are separate answers: the picture exists even though its file could not be
// written, so the strip and the main window still receive it.
TEST_F(TakePhotographTest, AFailedSaveIsStillShownAndAnnounced)
{
    context.pictureFolder = folder + QStringLiteral("/vanished");
    const PhotographResult result = TakePhotograph(context, false);
    EXPECT_TRUE(result.captured);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(strip.size(), 1u);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !mainWindow.messages.empty(); }));

    source.params.pictureExtension = QStringLiteral("gif"); // type 0: nothing can be written
    // Back to a folder that exists, so that the extension alone accounts for the failure.
    context.pictureFolder = folder + QStringLiteral("/Picture");
    EXPECT_FALSE(TakePhotograph(context, false).saved);
}

// With 3.jpg taken, the name moves on to 4.jpg and the counter ends at 5, one past the number used
// rather than one past the number it started from.
TEST_F(TakePhotographTest, AnExistingPhotographIsNeverReplaced)
{
    ini.WriteInt(settings::kPictureIndex, 3);
    const QString existing = context.pictureFolder + QStringLiteral("/3.jpg");
    testsupport::WriteFile(existing, "an earlier photograph");
    const PhotographResult result = TakePhotograph(context, false);
    EXPECT_EQ(result.path, context.pictureFolder + QStringLiteral("/4.jpg"));
    EXPECT_EQ(testsupport::ReadFile(existing), QByteArray("an earlier photograph"));
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 5);
}

TEST_F(TakePhotographTest, WithoutAPanelTheExtensionIsEmptyAndNothingIsSaved)
{
    // Default parameters have an empty picture extension. This context is also given no addPicture
    // and no mainWindow, so the capture has to finish without receivers. The new settings file
    // holds no counter yet and counting starts at 0, hence a name ending in "0.".
    const FixedCaptureParameters none{CaptureParameters{}};
    CaptureContext withoutPanel(ini, engine, none);
    withoutPanel.device = context.device;
    withoutPanel.pictureFolder = context.pictureFolder;
    const PhotographResult result = TakePhotograph(withoutPanel, false);
    EXPECT_TRUE(result.captured);
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.path.endsWith(QStringLiteral("/0.")));
}

TEST_F(TakePhotographTest, ReceiversCanChangeTheirPictureWithoutTouchingTheEnginesFrame)
{
    // PNG is lossless, so the two loaded files can be compared exactly. Index -1 leaves out the
    // resampling that would give the picture pixels of its own.
    source.params.pictureExtension = QStringLiteral("png");
    source.params.resolutionIndex = -1;
    context.addPicture = [](const QString &, const imagekit::Picture &picture) {
        imagekit::Picture mine = picture;
        mine.Flip();
        // The XOR with 0xFF changes the byte whatever it held.
        mine.ScanLine(0)[0] ^= 0xFF;
        imagekit::Picture other = picture;
        other.GrayScale();
    };
    const PhotographResult first = TakePhotograph(context, false);
    const PhotographResult second = TakePhotograph(context, false);
    ASSERT_TRUE(first.saved && second.saved);
    imagekit::Picture a, b;
    ASSERT_TRUE(a.Load(first.path));
    ASSERT_TRUE(b.Load(second.path));
    ASSERT_EQ(a.View().size(), b.View().size());
    EXPECT_TRUE(a.View() == b.View()) << "the engine's frame was changed through a receiver's picture";
}

// The engine's buffer is rewritten by its next capture and freed when the device
// closes; a photograph the strip keeps must still hold its own pixels after both.
TEST_F(TakePhotographTest, AKeptPictureOutlivesTheEnginesNextCaptureAndClose)
{
    source.params.pictureExtension = QStringLiteral("png");
    source.params.resolutionIndex = -1; // no resampling: the picture borrows the frame
    const PhotographResult first = TakePhotograph(context, false);
    auto setPattern = reinterpret_cast<void (*)(int)>(engine.Library().Symbol("TestEngine_SetPattern"));
    ASSERT_TRUE(setPattern);
    setPattern(100);
    const PhotographResult second = TakePhotograph(context, false);
    engine.CloseVideoDevice(context.device);
    ASSERT_TRUE(first.saved && second.saved);
    ASSERT_EQ(strip.size(), 2u);

    imagekit::Picture firstSaved, secondSaved;
    ASSERT_TRUE(firstSaved.Load(first.path));
    ASSERT_TRUE(secondSaved.Load(second.path));
    // Guards the two checks below: with equal frames, a first picture overwritten by the second
    // capture would still match.
    ASSERT_FALSE(firstSaved.View() == secondSaved.View()) << "the engine should have changed its frame";
    EXPECT_TRUE(strip[0].second.View() == firstSaved.View());
    EXPECT_TRUE(strip[1].second.View() == secondSaved.View());
}

// Asking for a path is what uses up a number: 9 and 10 are handed out and 11 is stored, though
// nothing is recorded. The picture counter stays at 100.
TEST_F(TakePhotographTest, RecordingPathsUseTheirOwnCounter)
{
    ini.WriteInt(settings::kRecordIndex, 9);
    ini.WriteInt(settings::kPictureIndex, 100);
    EXPECT_EQ(RecordingPath(context), context.recordFolder + QStringLiteral("/9.avi"));
    EXPECT_EQ(RecordingPath(context), context.recordFolder + QStringLiteral("/10.avi"));
    EXPECT_EQ(ini.ReadInt(settings::kRecordIndex, -1), 11);
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 100);
}

TEST(CameraEngineBinding, EveryMissingOperationIsANoOpYieldingZero)
{
    CameraEngine engine;
    // Not bound at all.
    EXPECT_EQ(engine.CreateVideoDevice(0, 0, nullptr), 0);
    EXPECT_EQ(engine.GetImageFromCam(1, 2, 0, 200, 75, 0), nullptr);
    EXPECT_EQ(engine.OCRisSupport(), 0);
    engine.StartPreview(1);

    // Bound to an engine that exports only some operations.
    ASSERT_TRUE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libTervioPartialTestEngine.so")));
    EXPECT_TRUE(engine.HasGetImageFromCam());
    EXPECT_NE(engine.CreateVideoDevice(0, 0, nullptr), 0);
    // A made-up handle. The calls from here to UnInitStack have no result to compare: getting past
    // them is the check, as calling a missing function through a null pointer would crash.
    const TvDevice dev = 1;
    engine.InitStack();
    engine.AddPidVidList(1, 2, 0);
    engine.ScanVideoDevice();
    engine.StartPreview(dev);
    engine.SetVideoPos(dev, 0, 0, 10, 10);
    engine.ZoomIn(dev);
    engine.RotateLeft(dev);
    engine.EnableAutoCrop(dev, 1);
    engine.SetResolution(dev, 1, 1);
    engine.SetVideoPro(dev, 1, 1, 0);
    engine.PreviewMouse(dev, 1, 0, 0);
    engine.StopRecord(dev);
    engine.CloseVideoDevice(dev);
    engine.UnInitStack();
    EXPECT_FALSE(engine.HasStartPreview());
    EXPECT_EQ(engine.StartRecord(dev, "/x.avi", 0, 1), 0);
    EXPECT_EQ(engine.IsMjpegSupport(dev), 0);
    EXPECT_EQ(engine.GetVideoPro(dev, 1, 0), 0);
    EXPECT_EQ(engine.OCRisSupport(), 0);
    EXPECT_EQ(engine.CreateOcrEngine(nullptr), 0);
    EXPECT_EQ(engine.GetOcrListLen(1), 0);
    EXPECT_EQ(engine.GetOcrListAt(1, 0), nullptr);
    engine.AddOCRList(1, "a", "b");
    engine.DestoryOcrEngine(1);

    engine.Unbind();
    EXPECT_FALSE(engine.IsBound());
    EXPECT_EQ(engine.GetResolutionNum(dev), 0);
    // GetImageFromCam was available before Unbind, so a null result here shows that its function
    // was dropped along with the library.
    EXPECT_EQ(engine.GetImageFromCam(dev, 2, 0, 200, 75, 0), nullptr);
}

TEST(CameraEngineBinding, AMissingLibraryBindsNothing)
{
    CameraEngine engine;
    // A failed bind must leave the object behaving like one that was never bound, with zero
    // results instead of a crash.
    EXPECT_FALSE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libNoSuchEngine.so")));
    EXPECT_FALSE(engine.IsBound());
    EXPECT_FALSE(engine.HasCreateVideoDevice());
    EXPECT_EQ(engine.CreateVideoDevice(0, 0, nullptr), 0);
}

} // namespace

// With a spread, the 800 x 600 frame is saved as two pages of 400 x 600: counter 41 names them
// 41.jpg and 42.jpg, and 43 is stored. Without one, the whole frame becomes 41.jpg and 42 is
// stored. The main window gets one message for the photograph, not one for each page.
TEST_F(TakePhotographTest, BookModeSavesAnOpenBooksLeftThenRightPageUnderTheNextNames)
{
    auto setSpread = reinterpret_cast<void (*)(int)>(engine.Library().Symbol("TestEngine_SetSpread"));
    ASSERT_TRUE(setSpread);
    source.params.bookMode = true;
    struct Row
    {
        const char *name;
        int spread;
        int noPicture;
        QStringList names; // saved, in order
        int nextIndex;
    };
    const Row rows[] = {
        {"a spread", 1, 0, {"41.jpg", "42.jpg"}, 43},
        {"no spread found: the one picture", 0, 0, {"41.jpg"}, 42},
        {"no picture: the number is used, nothing saved", 1, 1, {}, 42},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        configure(800, 600, 3, 800, 600, 0, row.noPicture);
        setSpread(row.spread);
        // Each row has to start from 41 with an empty folder. A 41.jpg left by the row before
        // would be passed over, since existing photographs are not replaced, and the expected
        // names would shift.
        ini.WriteInt(settings::kPictureIndex, 41);
        strip.clear();
        mainWindow.messages.clear();
        for (const QString &file : QDir(context.pictureFolder).entryList(QDir::Files))
            QFile::remove(context.pictureFolder + QLatin1Char('/') + file);

        const PhotographResult result = TakePhotograph(context, false);
        int args[7];
        lastCall(args);
        EXPECT_EQ(args[6], 3) << "asked for the pages of a book";
        EXPECT_EQ(result.captured, !row.names.isEmpty());
        EXPECT_EQ(result.saved, !row.names.isEmpty());
        QStringList saved;
        for (const QString &path : result.paths)
            saved << QFileInfo(path).fileName();
        EXPECT_EQ(saved, row.names);
        // entryList sorts by name by default, so 41.jpg comes before 42.jpg as in the row, and a
        // leftover or missing file makes the lists differ.
        EXPECT_EQ(QDir(context.pictureFolder).entryList(QDir::Files), row.names);
        ASSERT_EQ(strip.size(), size_t(row.names.size()));
        for (size_t i = 0; i < strip.size(); ++i) {
            EXPECT_EQ(QFileInfo(strip[i].first).fileName(), row.names[int(i)]);
            imagekit::Picture picture;
            ASSERT_TRUE(picture.Load(strip[i].first));
            EXPECT_EQ(picture.Width(), row.spread ? 400 : 800);
            EXPECT_EQ(picture.Height(), 600);
        }
        EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, 0), row.nextIndex);
        QCoreApplication::processEvents();
        EXPECT_EQ(mainWindow.messages.size(), row.names.isEmpty() ? 0u : 1u) << "told once";
    }
    // Both faces ignore book mode.
    configure(800, 600, 3, 800, 600, 0, 0);
    // bookMode is still true and the spread is switched on, so a single path and an argument of 2
    // instead of 3 must come from the request for both faces.
    setSpread(1);
    const PhotographResult both = TakePhotograph(context, true);
    EXPECT_EQ(both.paths.size(), 1);
    int args[7];
    lastCall(args);
    EXPECT_EQ(args[6], 2);
}
