/*
 * Checks the functions behind the composer's list without opening a window: finding a folder's
 * pictures, keeping files from being listed twice, sorting, comparing names by their numbers and
 * fitting a picture into the preview. The folder tests write real files, but with a single letter
 * inside, because pictures are recognised by name alone. The others work on plain strings and
 * sizes, so their paths need not exist.
 */
#include "common/TestSupport.h"
#include "composer/ComposerList.h"

#include <QDir>
#include <QFile>

#include <algorithm>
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
    // Puts the result in a known order, as only which files are found matters here.
    found.sort();
    EXPECT_EQ(found, (QStringList{folder + QStringLiteral("/a.PNG"), folder + QStringLiteral("/b.jpg"),
                                  folder + QStringLiteral("/old/c.bmp"), folder + QStringLiteral("/old/d.TIFF")}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(composer::FolderPictures(folder + QStringLiteral("/missing")).isEmpty());
}

TEST(ComposerList, AddListFileKeepsOneEntryPerFileAndLetterCaseApart)
{
    QStringList list;
    EXPECT_TRUE(composer::AddListFile(list, QStringLiteral("/x/Y.JPG")));
    // Cleaned up, this path is /x/Y.JPG again. The result says whether the file was added, and a
    // refused one leaves the list as it was.
    EXPECT_FALSE(composer::AddListFile(list, QStringLiteral("/x//z/../Y.JPG")));
    EXPECT_TRUE(composer::AddListFile(list, QStringLiteral("/x/y.jpg"))) << "another file on this system";
    EXPECT_EQ(list, (QStringList{QStringLiteral("/x/Y.JPG"), QStringLiteral("/x/y.jpg")}));
}

// The flag chooses descending order when true and ascending when false. Lower case matters for
// '_', which lies between 'Z' (0x5A) and 'a' (0x61): compared in capitals, it would come after the
// letters.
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

TEST(ComposerList, NaturalOrderComparesNumbersByValueAndLettersWithoutCase)
{
    // Each row: a name that comes before the other.
    const struct
    {
        const char *before, *after;
    } rows[] = {
        {"2.jpg", "10.jpg"},
        {"9.jpg", "11.jpg"},
        {"page2.jpg", "Page10.jpg"},
        {"a.jpg", "B.jpg"},
        {"B.jpg", "b.jpg"},   // equal but for case: a fixed order all the same
        {"1.jpg", "01.jpg"},  // the same value: fewer leading zeros first
        {"01.jpg", "2.jpg"},
        {"x1y2.jpg", "x1y10.jpg"},
        {"201503090805039.jpg", "2015030908050310.jpg"}, // the date naming: counter 9, then 10
        {"1.jpg", "1a.jpg"},
        {"_x.jpg", "a.jpg"},
        {"99999999999999999999.jpg", "100000000000000000000.jpg"}, // beyond 64 bits
        {"扫描2.jpg", "扫描10.jpg"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.before) + " < " + row.after);
        // Read as UTF-8 because the last row holds Chinese characters.
        const QString before = QString::fromUtf8(row.before), after = QString::fromUtf8(row.after);
        // Sorting needs a strict order: one name before the other, never both ways round, and no
        // name before itself.
        EXPECT_TRUE(composer::NaturalLess(before, after));
        EXPECT_FALSE(composer::NaturalLess(after, before));
        EXPECT_FALSE(composer::NaturalLess(before, before));
    }
}

TEST(ComposerList, FolderPicturesAndSortFollowNaturalOrder)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("natural"));
    QStringList made;
    // Numbers 0 to 21, so that an order by text, with 10 before 2, would fail. The list of names
    // made is itself the expected order.
    for (int i = 0; i < 22; ++i) {
        const QString name = folder + QStringLiteral("/%1.jpg").arg(i);
        ASSERT_TRUE(testsupport::WriteFile(name, "x"));
        made << name;
    }
    QDir(folder).mkpath(QStringLiteral("sub"));
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/sub/0.jpg"), "x"));
    // The folder's own pictures by number, then its subfolder's.
    EXPECT_EQ(composer::FolderPictures(folder), made + QStringList{folder + QStringLiteral("/sub/0.jpg")});

    QStringList shuffled = made;
    std::reverse(shuffled.begin(), shuffled.end());
    // After this swap the list is neither ascending nor descending, so returning it unchanged or
    // just reversed would not pass.
    std::swap(shuffled[3], shuffled[17]);
    EXPECT_EQ(composer::SortedList(shuffled, false), made);
    QStringList descending = made;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(composer::SortedList(shuffled, true), descending);
}

TEST(ComposerList, PreviewFitSpansTheLimitingSideAndCentresTheOther)
{
    // The width limits here: 250 * 1000 / 4000 is 62.5, cut to 62, and (196 - 62) / 2 puts the top
    // at 67.
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(4000, 1000)), QRect(0, 67, 250, 62));
    // The height limits: 196 / 4 is 49 wide, and (250 - 49) / 2 is 100.5, cut to 100.
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(1000, 4000)), QRect(100, 0, 49, 196));
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(10, 10)), QRect(27, 0, 196, 196)) << "small pictures grow";
    // A picture with an empty side gives an empty rectangle.
    EXPECT_EQ(composer::PreviewFit(QSize(250, 196), QSize(0, 10)), QRect());
}

} // namespace
