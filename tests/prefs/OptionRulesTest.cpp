// What the options dialog refuses before it hands its values back.
#include "common/TestSupport.h"
#include "prefs/OptionRules.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace options;

// Every row goes through FolderNameProblem, where an empty answer means the name is accepted. The
// length limit counts UTF-8 bytes, not characters: 255 letters or 85 characters of three bytes
// (255) pass, while 256 letters or 86 such characters (258) fail. Three dots are an ordinary name,
// unlike one or two.
TEST(OptionRules, FolderNamesThatCannotBeOneFolderAreRefused)
{
    const struct
    {
        const char *what;
        QString name;
        bool accepted;
    } rows[] = {
        {"plain", QStringLiteral("Scans"), true},
        {"chinese", QStringLiteral("扫描件"), true},
        {"three dots", QStringLiteral("..."), true},
        {"longest ascii", QString(255, u'a'), true},
        {"longest chinese (85 x 3 bytes)", QString(85, u'图'), true},
        {"empty", QString(), false},
        {"dot", QStringLiteral("."), false},
        {"dot dot", QStringLiteral(".."), false},
        {"slash", QStringLiteral("a/b"), false},
        {"leading slash", QStringLiteral("/etc"), false},
        {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {"ascii one byte too long", QString(256, u'a'), false},
        {"chinese one character too long (258 bytes)", QString(86, u'图'), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString problem = FolderNameProblem(QStringLiteral("拍照保存目录名"), row.name);
        EXPECT_EQ(problem.isEmpty(), row.accepted) << problem.toStdString();
        if (!row.accepted) {
            // The message opens with the caption passed as the first argument, so the user can
            // tell which field it refuses.
            EXPECT_TRUE(problem.startsWith(QStringLiteral("拍照保存目录名")));
        }
    }
}

// SaveDirectoryProblem tries the path on the real disk, so accepting a path has a side effect:
// folders that were missing exist afterwards.
TEST(OptionRules, TheSaveDirectoryMustBeCreatableAndWritable)
{
    const QString root = testsupport::MakeTempFolder(QStringLiteral("rules"));
    // This file serves two refused rows, as the path itself and as a parent, and is the one file
    // the last check expects to find.
    ASSERT_TRUE(testsupport::WriteFile(root + QStringLiteral("/plain"), "x"));
    const struct
    {
        const char *what;
        QString path;
        bool accepted;
    } rows[] = {
        {"existing folder", root, true},
        {"missing folders are made", root + QStringLiteral("/new/deeper"), true},
        {"empty", QString(), false},
        {"a plain file", root + QStringLiteral("/plain"), false},
        {"below a plain file", root + QStringLiteral("/plain/under"), false},
        // What the settings file cannot hold whole is refused, so the next start uses
        // the folder chosen and not a cut one.
        {"longer than a path may be", root + QLatin1Char('/') + QString(4100, QLatin1Char('d')), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString problem = SaveDirectoryProblem(row.path);
        EXPECT_EQ(problem.isEmpty(), row.accepted) << problem.toStdString();
    }
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/new/deeper")).isDir());
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(root).entryList(QDir::Files | QDir::Hidden).contains(QStringLiteral("plain")));
    // QDir::Files leaves out the folder "new" made above, and Hidden would also show a leftover
    // whose name starts with a dot, so one entry means just "plain".
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(OptionRules, AllValuesTogetherAndThePickedFolder)
{
    const QString root = testsupport::MakeTempFolder(QStringLiteral("rules"));
    ASSERT_TRUE(testsupport::WriteFile(root + QStringLiteral("/Taken"), "x"));
    EXPECT_TRUE(OptionsProblem(root, QStringLiteral("Picture"), QStringLiteral("Record")).isEmpty());
    // The name itself is fine, but a plain file called Taken already stands in the save directory,
    // so no folder of that name can be made there.
    EXPECT_FALSE(OptionsProblem(root, QStringLiteral("Taken"), QStringLiteral("Record")).isEmpty());
    EXPECT_FALSE(OptionsProblem(root, QStringLiteral("Picture"), QStringLiteral("..")).isEmpty());
    EXPECT_FALSE(OptionsProblem(root + QStringLiteral("/Taken/x"), QStringLiteral("P"), QStringLiteral("R")).isEmpty());

    // A picked folder has to exist already: a missing one is refused here, although
    // SaveDirectoryProblem accepts such a path and creates it.
    EXPECT_TRUE(AcceptPickedFolder(root));
    EXPECT_TRUE(AcceptPickedFolder(QStringLiteral("/")));
    EXPECT_FALSE(AcceptPickedFolder(QString()));
    EXPECT_FALSE(AcceptPickedFolder(root + QStringLiteral("/Taken")));
    EXPECT_FALSE(AcceptPickedFolder(root + QStringLiteral("/missing")));
}
