// The tervio-cardfeed tool: what it lays into a feed, and what it refuses.
#include "IdCardTestSupport.h"
#include "common/TestSupport.h"
#include "idcard/CardTextBlock.h"
#include "imagekit/Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace idcardtest;

TEST(TervioCardFeed, WritesAPrivateCardTheParserReads)
{
    const QString feed = testsupport::MakeTempFolder(QStringLiteral("feed")) + QStringLiteral("/new/feed");
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3, 128));
    const QString photoPath = testsupport::MakeTempFolder(QStringLiteral("photo")) + QStringLiteral("/p.png");
    ASSERT_TRUE(image.save(photoPath));

    ASSERT_EQ(RunCardFeedTool({"--feed", feed, "--card", "one", "--name", "周七", "--sex", "1", "--nation", "03",
                  "--birth", "19851231", "--photo", photoPath}),
        0);
    const QString card = feed + QStringLiteral("/one/");
    EXPECT_EQ(FileMode(card), 0700);
    for (const char *name : {"wz.txt", "zp.bmp", "pic.wlt", "wx.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileMode(card + QLatin1String(name)), 0600);
    }
    IdCardRecord record;
    FillRecordTexts(ReadCardTextFields(testsupport::ReadFile(card + "wz.txt")), record);
    EXPECT_EQ(record.name, QStringLiteral("周七"));
    EXPECT_EQ(record.sex, QStringLiteral("男"));
    EXPECT_EQ(record.nation, QStringLiteral("回"));
    EXPECT_EQ(record.birthYear + record.birthMonth + record.birthDay, QStringLiteral("19851231"));
    EXPECT_EQ(testsupport::ReadFile(card + "wz.txt").size(), 256);
    imagekit::Picture photo;
    ASSERT_TRUE(photo.Load(card + "zp.bmp", core::ImageType::Bmp));
    EXPECT_EQ(photo.Bpp(), 24);
    EXPECT_EQ(photo.Width(), 30);
    // Only the card is visible in the feed: no work folders are left.
    EXPECT_EQ(QDir(feed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("one")});
}

TEST(TervioCardFeed, RefusesBadInputWithoutWritingAnything)
{
    qunsetenv("TERVIO_CARD_FEED");
    const QString feed = testsupport::MakeTempFolder(QStringLiteral("feed"));
    ASSERT_EQ(RunCardFeedTool({"--feed", feed, "--card", "taken", "--demo"}), 0);
    const QString missingPhoto = feed + QStringLiteral("/../no-such-photo.png");
    const std::pair<const char *, QStringList> rows[] = {
        {"name too long", {"--feed", feed, "--name", QString(16, u'名')}},
        {"address too long", {"--feed", feed, "--address", QString(36, u'路')}},
        {"card name escaping the feed", {"--feed", feed, "--card", "../escaped"}},
        {"hidden card name", {"--feed", feed, "--card", ".hidden"}},
        {"card name with a slash", {"--feed", feed, "--card", "a/b"}},
        {"card already there", {"--feed", feed, "--card", "taken", "--name", "别人"}},
        {"photo missing", {"--feed", feed, "--photo", missingPhoto}},
        {"no feed folder", {"--name", "x"}},
    };
    for (const auto &[what, arguments] : rows) {
        SCOPED_TRACE(what);
        QString errors;
        EXPECT_EQ(RunCardFeedTool(arguments, &errors), 1);
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_EQ(QDir(feed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("taken")});
        EXPECT_FALSE(QFileInfo::exists(feed + QStringLiteral("/../escaped")));
    }
    // The card that was there is unchanged.
    IdCardRecord record;
    FillRecordTexts(ReadCardTextFields(testsupport::ReadFile(feed + "/taken/wz.txt")), record);
    EXPECT_EQ(record.name, QStringLiteral("演示样卡"));
}

TEST(TervioCardFeed, IfEmptyLaysTheDemoCardOnlyOnce)
{
    const QString feed = testsupport::MakeTempFolder(QStringLiteral("feed"));
    ASSERT_EQ(RunCardFeedTool({"--feed", feed, "--demo", "--if-empty", "--card", "demo"}), 0);
    ASSERT_EQ(RunCardFeedTool({"--feed", feed, "--demo", "--if-empty", "--card", "demo2"}), 0);
    EXPECT_EQ(VisibleEntries(feed), QStringList {QStringLiteral("demo")});
}

TEST(TervioCardFeed, HelpShowsItsChineseExamplesIntact)
{
    QProcess tool;
    tool.start(testsupport::BinFolder() + QStringLiteral("/tervio-cardfeed"), {QStringLiteral("--help")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("1 (男), 2 (女)"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("长期"))) << help.toStdString();
}
