/*
 * Photographs through a CaptureSession with test engines and the real one, and judges the outcome
 * by the files on disk, the counter in the settings file and the PhotographDone results. A test
 * sets up the engine's next frame, hands over options, queues photographs and waits with
 * WaitForIdle before it reads the collected results. Names and counters carry on from one
 * photograph to the next within a test, so a test that expects a fixed number writes the counter
 * first. Other tests call the engine binding and the mapping of write errors directly, without a
 * session.
 */
#include "capture/CaptureSession.h"
#include "camera/CameraEngine.h"
#include "capture/CaptureFileWriter.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"
#include "library/ThumbnailCellList.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <sys/mount.h>
#include <unistd.h>

namespace {

QString TestEnginePath()
{
    return testsupport::BinFolder() + QStringLiteral("/libTervioTestEngine.so");
}

// The stand-in engine's sizes: 640 x 480, 800 x 600 and 1600 x 1200.
QSize ResolutionEntry(int index)
{
    static const QSize sizes[] = {{640, 480}, {800, 600}, {1600, 1200}};
    // An index outside the list gives a default QSize, which the session takes as no resolution
    // chosen.
    return index >= 0 && index < 3 ? sizes[index] : QSize();
}

// The stand-in engine has no shot operations: the session photographs on this thread
// and saves on its worker.
class CaptureSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.BindPath(TestEnginePath()));
        // The cast is unchecked: the pointer types declared in the fixture have to match the
        // library's functions, argument for argument. The assertion below stops the test before a
        // null pointer is called.
        configure = reinterpret_cast<decltype(configure)>(engine.Library().Symbol("TestEngine_Configure"));
        lastCall = reinterpret_cast<decltype(lastCall)>(engine.Library().Symbol("TestEngine_LastCall"));
        ASSERT_TRUE(configure && lastCall);
        // Frame width, height and channels, then the engine's current width and height, then 1 for
        // a quarter turn and 1 for no picture. Tests start with an 800 x 600 colour frame that is
        // also the current and the chosen size, so nothing is resampled until a test changes one
        // of them.
        configure(800, 600, 3, 800, 600, 0, 0);

        options.pictureExtension = QStringLiteral("jpg");
        options.colourMode = 2;
        options.quality = 75;
        options.dpi = 200;
        options.resolution = ResolutionEntry(1); // 800 x 600, the current size
        options.recordingExtension = QStringLiteral("avi");
        options.pictureFolder = folder + QStringLiteral("/Picture");
        options.recordFolder = folder + QStringLiteral("/Record");
        options.namingMethod = 2;
        QDir().mkpath(options.pictureFolder);
        session.SetDevice(engine.CreateVideoDevice(0, 0, nullptr));
        // The connection names no receiver, so the handler runs in the thread that emits the
        // signal; the tests read these vectors only after WaitForIdle.
        QObject::connect(&session, &CaptureSession::PhotographDone, [this](const PhotographOutcome &outcome) {
            outcomes.push_back(outcome);
            // paths and thumbnails run in parallel, one pair per saved page. A failed photograph
            // has no paths and adds nothing to the strip.
            for (int i = 0; i < outcome.paths.size(); ++i)
                strip.push_back({outcome.paths[i], outcome.thumbnails[size_t(i)]});
        });
    }

    // One photograph, queued and waited for.
    PhotographOutcome Take(bool twoFaces = false)
    {
        session.SetOptions(options);
        // The count is taken first because a test may call this many times. A missing result
        // returns an empty outcome rather than reading back() of a vector that may be empty; the
        // ASSERT macros cannot do this in a function that returns a value.
        const size_t before = outcomes.size();
        const quint64 id = session.Photograph(twoFaces);
        session.WaitForIdle();
        EXPECT_EQ(outcomes.size(), before + 1) << "one result per photograph";
        if (outcomes.size() != before + 1)
            return {};
        EXPECT_EQ(outcomes.back().id, id);
        return outcomes.back();
    }

    QString folder = testsupport::MakeTempFolder(QStringLiteral("photo"));
    settings::CIniFile ini {folder + QStringLiteral("/QLTX.ini")};
    CameraEngine engine;
    void (*configure)(int, int, int, int, int, int, int) = nullptr;
    int (*lastCall)(int *) = nullptr;
    CaptureOptions options;
    // Built from ini and engine, so both have to be declared above it: they are then constructed
    // first and destroyed last.
    CaptureSession session {ini, engine};
    std::vector<PhotographOutcome> outcomes;
    std::vector<std::pair<QString, imagekit::Picture>> strip;
};

TEST_F(CaptureSessionTest, IntegerNameQualityAndDpiReachTheSavedFile)
{
    ini.WriteInt(settings::kPictureIndex, 41);
    const PhotographOutcome result = Take();
    EXPECT_TRUE(result.Saved());
    ASSERT_EQ(result.paths, QStringList {options.pictureFolder + QStringLiteral("/41.jpg")});
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 42);

    // The test engine copies the arguments of its last capture into these seven numbers. The last
    // one tells the kind of picture asked for: 1 for one face, 2 for both, 3 for the pages of a
    // book.
    int args[7];
    EXPECT_EQ(lastCall(args), 1);
    EXPECT_EQ(args[1], 2); // colour mode
    EXPECT_EQ(args[2], 0);
    EXPECT_EQ(args[3], 200);
    EXPECT_EQ(args[4], 75); // quality
    EXPECT_EQ(args[5], 0); // background kept
    EXPECT_EQ(args[6], 1); // one face

    imagekit::Picture saved;
    ASSERT_TRUE(saved.Load(result.paths[0], core::ImageType::Jpeg));
    EXPECT_EQ(saved.Width(), 800);
    EXPECT_EQ(saved.Height(), 600);
    EXPECT_EQ(saved.DpiX(), 200);
    EXPECT_EQ(saved.DpiY(), 200);

    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0].first, result.paths[0]);
    EXPECT_EQ(result.failure, CaptureFailure::None);
}

TEST_F(CaptureSessionTest, ResamplingFollowsTheChosenResolution)
{
    struct Row
    {
        int frameW, frameH, currentW, currentH, chosenIndex, bian, savedW, savedH;
    };
    // The factor is the chosen size over the current one, applied to the frame: 1600 / 800 = 2
    // turns a cropped 400 x 300 into 800 x 600, and 640 / 800 = 0.8 gives 640 x 480. A current
    // size of 0 x 0 yields no factor, so the frame keeps its size.
    const Row rows[] = {
        {800, 600, 800, 600, 1, 0, 800, 600}, // chosen equals current: engine size kept
        {800, 600, 800, 600, 2, 0, 1600, 1200}, // 1600 x 1200 chosen, 800 x 600 current
        {800, 600, 800, 600, 0, 0, 640, 480},
        {600, 800, 800, 600, 2, 1, 1200, 1600}, // a quarter turn exchanges the scales
        {400, 300, 800, 600, 2, 0, 800, 600}, // a cropped picture scales by the same factors
        {800, 600, 800, 600, -1, 0, 800, 600}, // no choice
        {800, 600, 800, 600, 9, 0, 800, 600}, // beyond the list
        {800, 600, 0, 0, 2, 0, 800, 600}, // an engine that knows no current size
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.frameW << "x" << row.frameH << " index " << row.chosenIndex);
        configure(row.frameW, row.frameH, 3, row.currentW, row.currentH, row.bian, 0);
        options.resolution = ResolutionEntry(row.chosenIndex);
        const PhotographOutcome result = Take();
        ASSERT_TRUE(result.Saved());
        imagekit::Picture saved;
        ASSERT_TRUE(saved.Load(result.paths[0]));
        EXPECT_EQ(saved.Width(), row.savedW);
        EXPECT_EQ(saved.Height(), row.savedH);
    }
}

TEST_F(CaptureSessionTest, BothFacesComeAsOnePictureAndEveryFormatSaves)
{
    struct Row
    {
        const char *ext;
        core::ImageType type;
    };
    const Row rows[] = {{"jpg", core::ImageType::Jpeg}, {"bmp", core::ImageType::Bmp}, {"tif", core::ImageType::Tiff},
        {"png", core::ImageType::Png}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ext);
        options.pictureExtension = QString::fromLatin1(row.ext);
        // Both faces still count as one photograph: there is one path, and the 600-row frame leads
        // to a saved height of 2 x 600 = 1200.
        const PhotographOutcome result = Take(true);
        ASSERT_TRUE(result.Saved());
        ASSERT_EQ(result.paths.size(), 1);
        EXPECT_TRUE(result.paths[0].endsWith(QLatin1Char('.') + QLatin1String(row.ext)));
        imagekit::Picture saved;
        ASSERT_TRUE(saved.Load(result.paths[0], row.type));
        EXPECT_EQ(saved.Height(), 1200) << "both faces, one above the other";
        EXPECT_EQ(saved.DpiX(), 200);
        int args[7];
        lastCall(args);
        EXPECT_EQ(args[6], 2);
    }
}

TEST_F(CaptureSessionTest, GreyFramesAndBackgroundRemovalArePassedThrough)
{
    // The third argument, 1, asks for a single-channel frame. That the loaded file is still grey
    // shows that saving did not widen it to colour.
    configure(320, 240, 1, 800, 600, 0, 0);
    options.colourMode = 1;
    options.removeBackground = true;
    options.resolution = QSize();
    options.pictureExtension = QStringLiteral("png");
    const PhotographOutcome result = Take();
    ASSERT_TRUE(result.Saved());
    int args[7];
    lastCall(args);
    EXPECT_EQ(args[1], 1);
    EXPECT_EQ(args[5], 1);
    imagekit::Picture saved;
    ASSERT_TRUE(saved.Load(result.paths[0]));
    EXPECT_TRUE(saved.IsGrey());
}

TEST_F(CaptureSessionTest, NoPictureFromTheEngineSavesNothingButUsesTheNumber)
{
    // The last argument makes the engine return no picture. The number 5 is spent all the same, so
    // the counter stands at 6 over an empty folder.
    configure(800, 600, 3, 800, 600, 0, 1);
    ini.WriteInt(settings::kPictureIndex, 5);
    const PhotographOutcome result = Take();
    EXPECT_FALSE(result.Saved());
    EXPECT_EQ(result.failure, CaptureFailure::NoPicture);
    EXPECT_TRUE(result.paths.isEmpty());
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 6);
    EXPECT_TRUE(QDir(options.pictureFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(CaptureFailureText(result.failure).isEmpty());
}

// The counter goes back to the settings file before the result is handed on, for
// photographs that come in a row as for one whose save fails.
TEST_F(CaptureSessionTest, TheCounterIsWrittenBackBeforeThePhotographIsHandedOn)
{
    ini.WriteInt(settings::kPictureIndex, 7);
    // The handler reads the file while the signal is being sent, so it sees what is stored at that
    // moment: 8 during photograph 7, and 12 during photograph 11. The failing save then spends 12
    // and still shows 13.
    std::vector<int> counterSeen;
    QObject::connect(&session, &CaptureSession::PhotographDone,
        [&](const PhotographOutcome &) { counterSeen.push_back(ini.ReadInt(settings::kPictureIndex, -1)); });
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Take().Saved());
    EXPECT_EQ(counterSeen, (std::vector<int> {8, 9, 10, 11, 12}));
    options.pictureFolder = folder + QStringLiteral("/missing");
    EXPECT_FALSE(Take().Saved());
    EXPECT_EQ(counterSeen.back(), 13);
}

// Ten clicks before the first photograph is saved: all ten saved, shown in the order
// of the clicks, each under its own number.
TEST_F(CaptureSessionTest, PhotographsInQuickSuccessionAreSavedInClickOrderUnderNumbersNeverReused)
{
    ini.WriteInt(settings::kPictureIndex, 20);
    options.pictureExtension = QStringLiteral("png");
    session.SetOptions(options);
    std::vector<quint64> ids;
    // No wait between the clicks lets them pile up. The ids kept here tie each result to its
    // click: result i has to carry id i and the name 20 + i, which leaves the counter at 30.
    for (int i = 0; i < 10; ++i)
        ids.push_back(session.Photograph(false));
    EXPECT_EQ(session.Pending(), 10);
    session.WaitForIdle();
    ASSERT_EQ(outcomes.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[size_t(i)].id, ids[size_t(i)]);
        ASSERT_EQ(outcomes[size_t(i)].paths.size(), 1);
        EXPECT_EQ(QFileInfo(outcomes[size_t(i)].paths[0]).fileName(), QStringLiteral("%1.png").arg(20 + i));
    }
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 30);
    EXPECT_EQ(session.Pending(), 0);
}

// A photograph that is not on the disk says why, gives no picture to show, and the
// next one works as soon as the cause is gone.
TEST_F(CaptureSessionTest, AFailedSaveIsNotShownAndSaysWhy)
{
    const QString plainFile = folder + QStringLiteral("/a-file");
    ASSERT_TRUE(testsupport::WriteFile(plainFile, "not a folder"));
    struct Row
    {
        const char *name;
        QString pictureFolder;
        QString extension;
        CaptureFailure failure;
    };
    const Row rows[] = {
        {"a folder that is gone", folder + QStringLiteral("/vanished"), QStringLiteral("jpg"),
            CaptureFailure::FolderMissing},
        {"a file where the folder should be", plainFile, QStringLiteral("jpg"), CaptureFailure::FolderMissing},
        {"a format nothing can write", options.pictureFolder, QStringLiteral("gif"), CaptureFailure::CannotWrite},
        {"no extension at all", options.pictureFolder, QString(), CaptureFailure::CannotWrite},
        {"no folder given", QString(), QStringLiteral("jpg"), CaptureFailure::FolderMissing},
    };
    // The loop overwrites options.pictureFolder, so the working folder is kept aside. It is needed
    // again after each failure, both to look for leftovers and to show that the next photograph
    // succeeds with the same session.
    const QString goodFolder = options.pictureFolder;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The good photograph at the end of the previous row is still in the strip.
        strip.clear();
        options.pictureFolder = row.pictureFolder;
        options.pictureExtension = row.extension;
        const PhotographOutcome failed = Take();
        EXPECT_FALSE(failed.Saved());
        EXPECT_EQ(failed.failure, row.failure);
        EXPECT_TRUE(failed.paths.isEmpty());
        EXPECT_TRUE(strip.empty());
        EXPECT_FALSE(CaptureFailureText(failed.failure).isEmpty());
        // Hidden files are listed too, so a temporary file with a leading dot would be found. The
        // check relies on the good photograph being removed at the end of each row.
        EXPECT_TRUE(QDir(goodFolder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing left behind";

        options.pictureFolder = goodFolder;
        options.pictureExtension = QStringLiteral("jpg");
        const PhotographOutcome next = Take();
        EXPECT_TRUE(next.Saved());
        ASSERT_EQ(next.paths.size(), 1);
        QFile::remove(next.paths[0]);
    }
}

// Runs a command as root; false when it cannot (not root, no mount rights).
bool Run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// A picture folder on a file system of its own, for the faults of a whole disk; only
// where the test may mount one.
class MountedFolder
{
public:
    MountedFolder(const QString &path, const QString &options) : m_path(path)
    {
        // The mount point has to exist first. Without root rights the && stops before mount is
        // run, and m_mounted stays false, so the destructor unmounts nothing.
        QDir().mkpath(path);
        m_mounted = ::geteuid() == 0
            && Run(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options, QStringLiteral("tmpfs"),
                    path});
    }
    ~MountedFolder()
    {
        // MNT_DETACH takes the file system out of the folder tree at once, even while something
        // still has a file open on it; a plain unmount would fail as busy.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

TEST_F(CaptureSessionTest, AFullOrReadOnlyDiskIsToldAndNothingIsLeftOnIt)
{
    struct Row
    {
        const char *name;
        const char *mountOptions;
        CaptureFailure failure;
    };
    // The bitmap takes 1600 x 1200 x 3 = 5760000 bytes. That exceeds the 1 MB of the read-only
    // disk as well, so the refusal to write has to be reported ahead of any lack of space.
    const Row rows[] = {
        {"a full disk", "size=64k,mode=0777", CaptureFailure::DiskFull},
        {"a read-only disk", "ro,size=1m,mode=0777", CaptureFailure::NoPermission},
    };
    configure(1600, 1200, 3, 1600, 1200, 0, 0);
    options.pictureExtension = QStringLiteral("bmp"); // 5.7 MB: more than the disk holds
    options.resolution = QSize();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString disk = folder + QStringLiteral("/disk-") + QString::number(int(row.failure));
        // Lives until the end of the loop body, so the leftover check below still sees the mounted
        // disk. Once it is unmounted, the path shows the empty folder underneath. The failure's
        // number in the name gives each row its own mount point.
        MountedFolder mounted(disk, QString::fromLatin1(row.mountOptions));
        if (!mounted.Mounted()) {
            std::printf("[  SKIPPED ] %s: cannot mount a small file system here\n", row.name);
            continue;
        }
        options.pictureFolder = disk;
        strip.clear();
        const PhotographOutcome result = Take();
        EXPECT_EQ(result.failure, row.failure);
        EXPECT_TRUE(result.paths.isEmpty());
        EXPECT_TRUE(strip.empty());
        EXPECT_TRUE(QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "no partial or temporary file";
    }
}

// Another program creates the photograph's name while it is being saved: that file
// stays as it is and the photograph takes the next free name, by either naming method.
TEST_F(CaptureSessionTest, AFileCreatedAtTheMomentOfTheCommitIsNeverReplaced)
{
    for (const int method : {2, 3}) {
        SCOPED_TRACE(method);
        options.namingMethod = method;
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            QString racer;
            // The hook gets the path about to be taken and puts a file there, on its first call
            // only, so that the next attempt can succeed. With the counter at 0, 0.jpg goes to the
            // other file, the photograph becomes 1.jpg and the counter ends at 2.
            session.SetBeforeCommit([&racer](const QString &path) {
                if (racer.isEmpty()) {
                    racer = path;
                    testsupport::WriteFile(path, "another program's file");
                }
            });
            const int before = ini.ReadInt(settings::kPictureIndex, 0);
            const PhotographOutcome result = Take();
            ASSERT_TRUE(result.Saved());
            ASSERT_FALSE(racer.isEmpty());
            ASSERT_EQ(result.paths.size(), 1);
            EXPECT_NE(result.paths[0], racer);
            EXPECT_EQ(testsupport::ReadFile(racer), QByteArray("another program's file"));
            imagekit::Picture saved;
            EXPECT_TRUE(saved.Load(result.paths[0], core::ImageType::Jpeg));
            EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, 0), before + 2) << "both numbers are used";
        }
    }
    // The last hook still refers to racer, which ended with its round, so it must not be called
    // again.
    session.SetBeforeCommit({});
}

TEST_F(CaptureSessionTest, AnExistingPhotographIsNeverReplaced)
{
    // Here the name is taken before the photograph starts, so it is passed over when the name is
    // chosen: 3 is skipped, 4 used and 5 stored.
    ini.WriteInt(settings::kPictureIndex, 3);
    const QString existing = options.pictureFolder + QStringLiteral("/3.jpg");
    testsupport::WriteFile(existing, "an earlier photograph");
    const PhotographOutcome result = Take();
    EXPECT_EQ(result.paths, QStringList {options.pictureFolder + QStringLiteral("/4.jpg")});
    EXPECT_EQ(testsupport::ReadFile(existing), QByteArray("an earlier photograph"));
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 5);
}

TEST_F(CaptureSessionTest, ReceiversCanChangeTheirPictureWithoutTouchingTheEnginesFrame)
{
    options.pictureExtension = QStringLiteral("png");
    options.resolution = QSize();
    QObject::connect(&session, &CaptureSession::PhotographDone, [](const PhotographOutcome &outcome) {
        // Both pictures start as copies of the same thumbnail and are then altered in place. Had a
        // copy shared its pixels with the engine's frame, the second photograph, taken with the
        // same settings, would differ from the first. PNG keeps pixels exactly, so the comparison
        // below can demand equality.
        imagekit::Picture mine = outcome.thumbnails.at(0);
        mine.Flip();
        mine.ScanLine(0)[0] ^= 0xFF;
        imagekit::Picture other = outcome.thumbnails.at(0);
        other.GrayScale();
    });
    const PhotographOutcome first = Take();
    const PhotographOutcome second = Take();
    ASSERT_TRUE(first.Saved() && second.Saved());
    imagekit::Picture a, b;
    ASSERT_TRUE(a.Load(first.paths[0]));
    ASSERT_TRUE(b.Load(second.paths[0]));
    ASSERT_EQ(a.View().size(), b.View().size());
    EXPECT_TRUE(a.View() == b.View()) << "the engine's frame was changed through a receiver's picture";
}

// The engine's buffer is rewritten by its next capture and freed when the device
// closes; a photograph the strip keeps must still hold its own pixels after both.
TEST_F(CaptureSessionTest, AKeptPictureOutlivesTheEnginesNextCaptureAndClose)
{
    // A lossless format lets a thumbnail made from the file match the one handed over with the
    // result; JPEG would alter the pixels.
    options.pictureExtension = QStringLiteral("png");
    options.resolution = QSize(); // no resampling
    const PhotographOutcome first = Take();
    auto setPattern = reinterpret_cast<void (*)(int)>(engine.Library().Symbol("TestEngine_SetPattern"));
    ASSERT_TRUE(setPattern);
    // Changes the content of the next frame. If it did not, an overwritten buffer would look the
    // same as a kept one, which the ASSERT_FALSE below rules out.
    setPattern(100);
    const PhotographOutcome second = Take();
    engine.CloseVideoDevice(session.Device());
    ASSERT_TRUE(first.Saved() && second.Saved());
    ASSERT_EQ(strip.size(), 2u);

    imagekit::Picture firstSaved, secondSaved;
    ASSERT_TRUE(firstSaved.Load(first.paths[0]));
    ASSERT_TRUE(secondSaved.Load(second.paths[0]));
    ASSERT_FALSE(firstSaved.View() == secondSaved.View()) << "the engine should have changed its frame";
    EXPECT_TRUE(strip[0].second.View() == MakeThumbnail(firstSaved).View());
    EXPECT_TRUE(strip[1].second.View() == MakeThumbnail(secondSaved).View());
    EXPECT_EQ(strip[0].second.Width(), 128);
}

TEST_F(CaptureSessionTest, RecordingsUseTheirOwnCounter)
{
    ini.WriteInt(settings::kRecordIndex, 9);
    ini.WriteInt(settings::kPictureIndex, 100);
    session.SetOptions(options);
    // Only the returned path is checked, not a file. Each start spends one number, 9 and then 10,
    // even with no stop between them, and leaves 11; the picture counter stays at 100.
    EXPECT_EQ(session.StartRecording(), options.recordFolder + QStringLiteral("/9.avi"));
    EXPECT_EQ(session.StartRecording(), options.recordFolder + QStringLiteral("/10.avi"));
    EXPECT_EQ(ini.ReadInt(settings::kRecordIndex, -1), 11);
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 100);
}

TEST_F(CaptureSessionTest, BookModeSavesAnOpenBooksLeftThenRightPageUnderTheNextNames)
{
    auto setSpread = reinterpret_cast<void (*)(int)>(engine.Library().Symbol("TestEngine_SetSpread"));
    ASSERT_TRUE(setSpread);
    options.bookMode = true;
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
        // Each row starts from the same state: counter at 41, strip empty and folder cleared. A
        // leftover 41.jpg or 42.jpg would push the new names on to later numbers.
        ini.WriteInt(settings::kPictureIndex, 41);
        strip.clear();
        for (const QString &file : QDir(options.pictureFolder).entryList(QDir::Files))
            QFile::remove(options.pictureFolder + QLatin1Char('/') + file);

        const PhotographOutcome result = Take();
        int args[7];
        lastCall(args);
        EXPECT_EQ(args[6], 3) << "asked for the pages of a book";
        EXPECT_EQ(result.Saved(), !row.names.isEmpty());
        QStringList saved;
        for (const QString &path : result.paths)
            saved << QFileInfo(path).fileName();
        EXPECT_EQ(saved, row.names);
        // entryList sorts by name, so it matches the saving order, 41 for the left page and 42 for
        // the right.
        EXPECT_EQ(QDir(options.pictureFolder).entryList(QDir::Files), row.names);
        ASSERT_EQ(strip.size(), size_t(row.names.size()));
        for (size_t i = 0; i < strip.size(); ++i) {
            EXPECT_EQ(QFileInfo(strip[i].first).fileName(), row.names[int(i)]);
            imagekit::Picture picture;
            ASSERT_TRUE(picture.Load(strip[i].first));
            // A spread splits the 800-pixel frame into two pages of 400; the height stays 600.
            EXPECT_EQ(picture.Width(), row.spread ? 400 : 800);
            EXPECT_EQ(picture.Height(), 600);
        }
        EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, 0), row.nextIndex);
    }
    // Both faces ignore book mode.
    configure(800, 600, 3, 800, 600, 0, 0);
    // bookMode is still on from the rows above and a spread is there to be found, so only the
    // request for two faces can lead to the single path.
    setSpread(1);
    const PhotographOutcome both = Take(true);
    EXPECT_EQ(both.paths.size(), 1);
    int args[7];
    lastCall(args);
    EXPECT_EQ(args[6], 2);
}

TEST(CameraEngineBinding, EveryMissingOperationIsANoOpYieldingZero)
{
    CameraEngine engine;
    // Not bound at all.
    EXPECT_EQ(engine.CreateVideoDevice(0, 0, nullptr), 0);
    // With no library bound, calls have to return zero or null instead of jumping through a null
    // function pointer.
    EXPECT_EQ(engine.GetImageFromCam(1, 2, 0, 200, 75, 0), nullptr);
    EXPECT_EQ(engine.OCRisSupport(), 0);
    engine.StartPreview(1);

    // Bound to an engine that exports only some operations.
    ASSERT_TRUE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libTervioPartialTestEngine.so")));
    EXPECT_TRUE(engine.HasGetImageFromCam());
    EXPECT_NE(engine.CreateVideoDevice(0, 0, nullptr), 0);
    const TvDevice dev = 1;
    // Nothing is compared for these calls; getting past them is the test. A call through the
    // pointer of an operation the library lacks would end the program.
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

    // GetImageFromCam was there a moment ago, so unbinding has to clear the stored pointers along
    // with the library; a pointer kept would lead into unloaded code.
    engine.Unbind();
    EXPECT_FALSE(engine.IsBound());
    EXPECT_EQ(engine.GetResolutionNum(dev), 0);
    EXPECT_EQ(engine.GetImageFromCam(dev, 2, 0, 200, 75, 0), nullptr);
}

TEST(CameraEngineBinding, AMissingLibraryBindsNothing)
{
    CameraEngine engine;
    // A failed bind has to leave the engine as unbound as a new one, so a caller that goes on
    // after the failure still gets zeros.
    EXPECT_FALSE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libNoSuchEngine.so")));
    EXPECT_FALSE(engine.IsBound());
    EXPECT_FALSE(engine.HasCreateVideoDevice());
    EXPECT_EQ(engine.CreateVideoDevice(0, 0, nullptr), 0);
}

} // namespace

namespace {

// The real engine, whose shots let the worker make the pictures: a file source playing
// a 640 x 480 picture stands in for the camera.
class CaptureSessionOnTheEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage scene(640, 480, QImage::Format_RGB888);
        scene.fill(QColor(90, 70, 50));
        for (int y = 100; y < 380; ++y)
            for (int x = 150; x < 490; ++x)
                scene.setPixelColor(x, y, QColor(235, 235, 230));
        ASSERT_TRUE(scene.save(folder + QStringLiteral("/scene.png")));
        // The file source is named through the environment, so it is set before the engine is
        // loaded and opens its device. It stays set for the rest of the process.
        qputenv("TERVIO_CAMERA_SOURCE", QFile::encodeName(folder + QStringLiteral("/scene.png")));
        ASSERT_TRUE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libZadidIrur.so")));
        ASSERT_TRUE(engine.HasTakeShot() && engine.HasDevelopShot());
        engine.InitStack();
        device = engine.CreateVideoDevice(0, 0, nullptr);
        engine.StartPreview(device);
        // The first frame is there before the clicks, as in a window that shows it.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            // TakeShot gives 0 while there is no frame yet. Each try releases its shot again, so
            // waiting leaves none behind; the comparison afterwards uses only the number.
            const TvShot shot = engine.TakeShot(device, 0);
            engine.ReleaseShot(shot);
            return shot != 0;
        }));
        options.pictureExtension = QStringLiteral("png");
        options.pictureFolder = folder + QStringLiteral("/Picture");
        options.namingMethod = 2;
        QDir().mkpath(options.pictureFolder);
        session.SetDevice(device);
        QObject::connect(&session, &CaptureSession::PhotographDone,
            [this](const PhotographOutcome &outcome) { outcomes.push_back(outcome); });
    }
    // Runs before the members are destroyed, so the session is still there while the device
    // closes.
    void TearDown() override
    {
        engine.CloseVideoDevice(device);
        engine.UnInitStack();
    }

    QString folder = testsupport::MakeTempFolder(QStringLiteral("session"));
    settings::CIniFile ini {folder + QStringLiteral("/QLTX.ini")};
    CameraEngine engine;
    TvDevice device = 0;
    CaptureOptions options;
    CaptureSession session {ini, engine};
    std::vector<PhotographOutcome> outcomes;
};

} // namespace

// Photographs clicked in a row are made on the worker from the frames of the clicks and
// saved in click order, even when the camera closes before they are done.
TEST_F(CaptureSessionOnTheEngineTest, PhotographsClickedInARowAreSavedInOrderEvenWhenTheCameraCloses)
{
    struct Row
    {
        const char *name;
        QSize resolution;
        QSize saved;
    };
    const Row rows[] = {
        {"the camera's size", QSize(), QSize(640, 480)},
        {"half the camera's size chosen", QSize(320, 240), QSize(320, 240)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        outcomes.clear();
        options.resolution = row.resolution;
        session.SetOptions(options);
        // The counter runs on from row to row: the first row saves 0.png to 3.png, the second
        // 4.png to 7.png.
        const int first = ini.ReadInt(settings::kPictureIndex, 0);
        for (int i = 0; i < 4; ++i)
            session.Photograph(false);
        session.WaitForIdle();
        ASSERT_EQ(outcomes.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(outcomes[size_t(i)].Saved());
            EXPECT_EQ(QFileInfo(outcomes[size_t(i)].paths[0]).fileName(), QStringLiteral("%1.png").arg(first + i));
            imagekit::Picture saved;
            ASSERT_TRUE(saved.Load(outcomes[size_t(i)].paths[0]));
            EXPECT_EQ(QSize(saved.Width(), saved.Height()), row.saved);
        }
    }

    // The frames were taken at the clicks: the camera closing next loses none of them.
    outcomes.clear();
    for (int i = 0; i < 3; ++i)
        session.Photograph(false);
    engine.CloseVideoDevice(device);
    session.WaitForIdle();
    ASSERT_EQ(outcomes.size(), 3u);
    for (const PhotographOutcome &outcome : outcomes)
        EXPECT_TRUE(outcome.Saved());

    // A camera that is gone gives no picture, and says so.
    outcomes.clear();
    // The session still holds the handle of the closed device, since SetDevice is not called
    // again.
    session.Photograph(false);
    session.WaitForIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].failure, CaptureFailure::NoPicture);
    // TearDown closes whatever device holds, so clearing it keeps the same handle from being
    // closed twice.
    device = 0;
}

// An engine without shots is photographed on the owner's thread, as its interface asks;
// the pictures it hands over are copied at once (it reuses them at its next capture),
// then saved on the worker like any other.
TEST(CaptureSessionWithoutShots, PhotographsAreTakenHereAndSavedInOrder)
{
    CameraEngine engine;
    ASSERT_TRUE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libTervioPartialTestEngine.so")));
    ASSERT_FALSE(engine.HasTakeShot());
    auto configure = reinterpret_cast<void (*)(int, int, int, int, int, int, int)>(
        engine.Library().Symbol("TestEngine_Configure"));
    auto setPattern = reinterpret_cast<void (*)(int)>(engine.Library().Symbol("TestEngine_SetPattern"));
    ASSERT_TRUE(configure && setPattern);
    configure(64, 48, 3, 64, 48, 0, 0);
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("noshots"));
    settings::CIniFile ini(folder + QStringLiteral("/QLTX.ini"));
    CaptureSession session(ini, engine);
    CaptureOptions options;
    options.pictureExtension = QStringLiteral("png");
    options.pictureFolder = folder;
    options.namingMethod = 2;
    session.SetOptions(options);
    session.SetDevice(engine.CreateVideoDevice(0, 0, nullptr));
    std::vector<PhotographOutcome> outcomes;
    QObject::connect(
        &session, &CaptureSession::PhotographDone, [&outcomes](const PhotographOutcome &o) { outcomes.push_back(o); });
    // The second click rewrites the engine's buffer before the first is saved.
    session.Photograph(false);
    // Changed between the clicks, before anything is waited for: if the first photograph were
    // copied only when the worker saved it, it would hold pattern 100 as well.
    setPattern(100);
    session.Photograph(false);
    session.WaitForIdle();
    ASSERT_EQ(outcomes.size(), 2u);
    imagekit::Picture first, second;
    ASSERT_TRUE(outcomes[0].Saved() && outcomes[1].Saved());
    ASSERT_TRUE(first.Load(outcomes[0].paths[0]));
    ASSERT_TRUE(second.Load(outcomes[1].paths[0]));
    EXPECT_EQ(QFileInfo(outcomes[0].paths[0]).fileName(), QStringLiteral("0.png"));
    EXPECT_EQ(QFileInfo(outcomes[1].paths[0]).fileName(), QStringLiteral("1.png"));
    EXPECT_FALSE(first.View() == second.View()) << "each photograph holds the frame of its own click";
    // The pattern's number appears as the first byte of the frame, 0 at the start and 100 after
    // setPattern. PNG keeps it exactly, so a single byte tells which click a file belongs to.
    EXPECT_EQ(first.ScanLine(0)[0], 0);
    EXPECT_EQ(second.ScanLine(0)[0], 100);
}

// What the user is told comes from the error of the failing call, or else from what the
// folder looks like.
TEST(ClassifyWriteFailure, EveryErrorSaysItsCause)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("classify"));
    struct Row
    {
        const char *name;
        int error;
        QString folder;
        CaptureFailure failure;
    };
    // Known error numbers are paired with a folder that exists, so the number alone has to decide:
    // ENOENT means a missing folder even though this one is there. The folder matters when the
    // number tells nothing: 0 with a missing folder gives FolderMissing, while EIO with an
    // existing one gives CannotWrite.
    const Row rows[] = {
        {"no space", ENOSPC, folder, CaptureFailure::DiskFull},
        {"over quota", EDQUOT, folder, CaptureFailure::DiskFull},
        {"no such folder", ENOENT, folder, CaptureFailure::FolderMissing},
        {"a file on the way", ENOTDIR, folder, CaptureFailure::FolderMissing},
        {"no permission", EACCES, folder, CaptureFailure::NoPermission},
        {"not permitted", EPERM, folder, CaptureFailure::NoPermission},
        {"read-only file system", EROFS, folder, CaptureFailure::NoPermission},
        {"every name taken", EEXIST, folder, CaptureFailure::NoFreeName},
        {"unknown error, folder gone", 0, folder + QStringLiteral("/gone"), CaptureFailure::FolderMissing},
        {"unknown error, folder fine", EIO, folder, CaptureFailure::CannotWrite},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClassifyWriteFailure(row.error, row.folder), row.failure);
        EXPECT_FALSE(CaptureFailureText(row.failure).isEmpty());
    }
    // A photograph that succeeded has nothing to tell, so None gives an empty text, unlike the
    // failures above.
    EXPECT_TRUE(CaptureFailureText(CaptureFailure::None).isEmpty());
}
