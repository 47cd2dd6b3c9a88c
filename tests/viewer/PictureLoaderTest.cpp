// The property pane's picture loader and what the pane makes of it.
#include "viewer/PictureLoader.h"
#include "ViewerTestSupport.h"
#include "common/TestSupport.h"
#include "platform/Messages.h"
#include "viewer/CPicFileInfo.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace viewertest;

namespace {

// Keeps what the loader posts and the loader takes as current, as the pane does.
struct Receiver : platform::MessageTarget
{
    // The base class is constructed before this member, so Handle() can already be used here. What
    // the loader posts to that handle arrives in OnMessage below.
    PictureLoader loader {Handle()};
    struct Taken
    {
        QString name;
        LoadedPicture::Stage stage;
        QSize size;
    };
    // Entries stand in order of arrival, so the tests can check both how many stages came and
    // which came first.
    QList<Taken> taken;

    intptr_t OnMessage(const platform::Message &message) override
    {
        // The wparam names the load that a message belongs to. A message from a superseded or
        // cancelled load fails IsCurrent and leaves no entry, which is why the tests can count
        // entries.
        if (message.id == msg::kPictureLoaded && loader.IsCurrent(message.wparam)) {
            const LoadedPicture loaded = PictureLoader::LoadedOf(message);
            taken.push_back({QFileInfo(message.text).fileName(), loaded.stage,
                QSize(loaded.picture.Width(), loaded.picture.Height())});
        }
        return 0;
    }
    // Looks only at the last entry, so a receiver that already holds a full picture returns true
    // at once. To wait for a second load, use a fresh receiver. Gives up after 20 seconds and then
    // returns false.
    bool WaitForFull()
    {
        return testsupport::WaitFor(
            [&] { return !taken.isEmpty() && taken.last().stage == LoadedPicture::Stage::Full; }, 20000);
    }
};

// The check is EXPECT because ASSERT cannot be used in a function that returns a value. After a
// failed save the test is marked as failed, but the path is still returned.
QString Save(const imagekit::Picture &picture, const QString &name, core::ImageType type)
{
    const QString path = testsupport::MakeTempFolder(QStringLiteral("loader")) + QLatin1Char('/') + name;
    EXPECT_TRUE(picture.Save(path, type));
    return path;
}

TEST(PictureLoader, ALargePictureComesScaledFirstThenWholeAndASmallOneWholeAtOnce)
{
    const struct Row
    {
        const char *name;
        int width, height;
        core::ImageType type;
        bool scaledFirst;
    } rows[] = {
        {"large.jpg", 3000, 2000, core::ImageType::Jpeg, true},
        {"large.png", 2600, 1800, core::ImageType::Png, true},
        {"small.jpg", 1600, 1200, core::ImageType::Jpeg, false},
        {"broken.jpg", 0, 0, core::ImageType::None, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString path;
        // ImageType::None marks the row whose file cannot be decoded. Its load still ends with a
        // Full message, carrying a picture of 0 x 0, so the wait below ends for a bad file too.
        if (row.type == core::ImageType::None) {
            path = testsupport::MakeTempFolder(QStringLiteral("loader")) + QStringLiteral("/broken.jpg");
            ASSERT_TRUE(testsupport::WriteFile(path, "not a picture"));
        } else {
            path = Save(Quarters(row.width, row.height), QString::fromLatin1(row.name), row.type);
        }
        Receiver r;
        r.loader.Load(path);
        ASSERT_TRUE(r.WaitForFull());
        // Must be ASSERT: the lines below index into the list.
        ASSERT_EQ(r.taken.size(), row.scaledFirst ? 2 : 1);
        if (row.scaledFirst) {
            EXPECT_EQ(r.taken[0].stage, LoadedPicture::Stage::Scaled);
            // The longer side is exactly kScaledSide. The shorter one is rounded to whole pixels,
            // so the proportions are compared with a tolerance of 0.01.
            EXPECT_EQ(std::max(r.taken[0].size.width(), r.taken[0].size.height()), PictureLoader::kScaledSide);
            // Its proportions are the picture's.
            EXPECT_NEAR(
                double(r.taken[0].size.width()) / r.taken[0].size.height(), double(row.width) / row.height, 0.01);
        }
        EXPECT_EQ(r.taken.last().size, QSize(row.width, row.height));
    }
}

TEST(PictureLoader, ANewerLoadSupersedesTheOneBefore)
{
    const QString first = Save(Quarters(3000, 2000), QStringLiteral("first.jpg"), core::ImageType::Jpeg);
    const QString second = Save(Quarters(40, 30), QStringLiteral("second.png"), core::ImageType::Png);
    Receiver r;
    // Queues several slow loads ahead of a quick one, so an older result has every chance to
    // arrive late.
    for (int i = 0; i < 5; ++i)
        r.loader.Load(first);
    r.loader.Load(second);
    ASSERT_TRUE(r.WaitForFull());
    testsupport::WaitFor([] { return false; }, 300); // whatever the older loads might still post
    // The 40 x 30 picture comes whole at once, so one entry means that neither a scaled nor a full
    // first.jpg was taken.
    ASSERT_EQ(r.taken.size(), 1);
    EXPECT_EQ(r.taken[0].name, QStringLiteral("second.png"));
    r.loader.Load(first);
    // No newer load follows here, so Cancel alone must make the pending one stale. The count stays
    // at the one entry from second.png.
    r.loader.Cancel();
    testsupport::WaitFor([] { return false; }, 300);
    EXPECT_EQ(r.taken.size(), 1) << "a cancelled load posts nothing that is taken";
}

TEST(CQPicProperty, AClickReturnsAtOnceAndOnlyTheLastClickedPictureIsShown)
{
    Pane p;
    const QString big = Save(Quarters(3200, 2400), QStringLiteral("big.jpg"), core::ImageType::Jpeg);
    QImage plain(64, 48, QImage::Format_RGB888);
    plain.fill(QColor(0, 200, 0));
    const QString green = Save(imagekit::Picture(plain, 150, 150), QStringLiteral("green.png"), core::ImageType::Png);

    p.pane->ShowPicture(big);
    // Checked before any wait, so it holds only if ShowPicture returned without finishing the
    // load.
    EXPECT_TRUE(p.pane->IsLoading());
    EXPECT_FALSE(p.preview->HasPicture()) << "nothing of another picture while this one is read";
    p.pane->ShowPicture(green);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !p.pane->IsLoading(); }, 20000));
    // The condition is never true, so this waits the full 300 ms and gives a late result of
    // big.jpg time to do harm.
    testsupport::WaitFor([] { return false; }, 300);
    const QImage shown = Shown(p.preview);
    const QRect box = PaintedBox(shown);
    ASSERT_FALSE(box.isEmpty());
    // The quarters of big.jpg have green values of 30, 160, 30 and 20, so 200 can only come from
    // green.png, which PNG stores without loss.
    EXPECT_EQ(QColor(shown.pixel(box.center())).green(), 200);
    EXPECT_EQ(QColor(shown.pixel(box.center())).red(), 0);
}

TEST(CSimpleView, AFinerCopyKeepsTheZoomTheTurnsAndWhatIsShown)
{
    Pane p;
    p.preview->SetPicture(Quarters(400, 300));
    p.preview->RotatePictureRight();
    p.preview->ZoomStep(+1);
    p.preview->ZoomStep(+1);
    const QImage before = Shown(p.preview);
    // The finer copy has the same 4:3 proportions as the first, so the fitted rectangle should not
    // change.
    p.preview->RefinePicture(Quarters(1600, 1200));
    const QImage after = Shown(p.preview);
    ASSERT_EQ(before.size(), after.size());
    // The same quarters in the same places: only finer.
    int differing = 0;
    // Samples every seventh pixel in both directions, about one in 49. An area of 800 x 400 gives
    // about 6530 samples, and the limit below then requires fewer than 130 to differ, or 2%. That
    // leaves room for the borders between quarters, where scaling blends the colours differently.
    for (int y = 0; y < before.height(); y += 7)
        for (int x = 0; x < before.width(); x += 7)
            differing += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_LT(differing, before.width() * before.height() / 49 / 50);
    // Turned as the first copy was: its top-left quarter (red) is now at the top right.
    const QRect box = PaintedBox(after);
    // Two pixels in from the corner, to keep clear of the blended edge.
    EXPECT_EQ(after.pixel(box.right() - 2, box.top() + 2), kTopLeft);
}

} // namespace
