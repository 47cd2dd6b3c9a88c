#include "common/TestSupport.h"
#include "composer/ComposerList.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ComposerList, FolderPicturesWalksSubfoldersOnceAndTakesPicturesByName)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("composer"));
    QDir(folder).mkpath(QStringLiteral("old"));
    for (const char *name : {"b.jpg", "a.PNG", "notes.txt", "old/c.bmp", "old/d.TIFF"})
        ASSERT_TRUE(testsupport::WriteFile(folder + QLatin1Char('/') + QString::fromLatin1(name), "x"));
    // A link back up the tree would walk forever if followed blindly.
    ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("/old/loop")));

    QStringList found = composer::FolderPictures(folder);
    found.sort();
    EXPECT_EQ(found, (QStringList{folder + QStringLiteral("/a.PNG"), folder + QStringLiteral("/b.jpg"),
                                  folder + QStringLiteral("/old/c.bmp"), folder + QStringLiteral("/old/d.TIFF")}));
    EXPECT_TRUE(composer::FolderPictures(folder + QStringLiteral("/missing")).isEmpty());
}

TEST(ComposerList, AddListFileKeepsOneEntryPerFileAndLetterCaseApart)
{
    QStringList list;
    EXPECT_TRUE(composer::AddListFile(list, QStringLiteral("/x/Y.JPG")));
    EXPECT_FALSE(composer::AddListFile(list, QStringLiteral("/x//z/../Y.JPG")));
    EXPECT_TRUE(composer::AddListFile(list, QStringLiteral("/x/y.jpg"))) << "another file on this system";
    EXPECT_EQ(list, (QStringList{QStringLiteral("/x/Y.JPG"), QStringLiteral("/x/y.jpg")}));
}

TEST(ComposerList, SortAlternatesDescendingAndAscendingIgnoringLetterCase)
{
    const QStringList entries = {QStringLiteral("/c/a.jpg"), QStringLiteral("/c/B.jpg"), QStringLiteral("/c/c.jpg"),
                                 QStringLiteral("/c/_x.jpg")};
    // Letters compare as lower case; '_' (0x5F) comes before them.
    EXPECT_EQ(composer::SortedList(entries, true),
              (QStringList{QStringLiteral("/c/c.jpg"), QStringLiteral("/c/B.jpg"), QStringLiteral("/c/a.jpg"),
                           QStringLiteral("/c/_x.jpg")}));
    EXPECT_EQ(composer::SortedList(entries, false),
              (QStringList{QStringLiteral("/c/_x.jpg"), QStringLiteral("/c/a.jpg"), QStringLiteral("/c/B.jpg"),
                           QStringLiteral("/c/c.jpg")}));
}

TEST(ComposerList, PreviewFitSpansTheLimitingSideAndCentresTheOther)
{
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(4000, 1000)), QRect(0, 67, 250, 62));
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(1000, 4000)), QRect(100, 0, 49, 196));
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(10, 10)), QRect(27, 0, 196, 196)) << "small pictures grow";
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(0, 10)), QRect());
}

} // namespace
