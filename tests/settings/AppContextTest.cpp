/*
 * Checks, against real files and folders, how the application context claims and removes its OCR
 * work folder, how a folder tree is deleted, and how the main settings are loaded and stored
 * through an ini file. The context tests work on one path below the user's temp folder, and the
 * two that put something there before making a context delete the folder themselves at the end.
 * The settings tests each take a folder from testsupport, and check that values last by loading a
 * second MainSettings from the same file.
 */
#include "common/TestSupport.h"
#include "platform/FolderTree.h"
#include "platform/Paths.h"
#include "settings/AppContext.h"
#include "settings/MainSettings.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::DeleteFolderTree;
using settings::CIniFile;
using settings::MainSettings;

namespace {

TEST(AppContext, BindsTheSettingsFileAndOwnsTheOcrWorkFolder)
{
    // Declared outside the block so that the path outlives the context, whose destruction is what
    // the last two checks are about.
    QString work;
    {
        AppContext context;
        EXPECT_EQ(AppContext::Instance(), &context);
        EXPECT_FALSE(context.OcrAvailable());
        EXPECT_EQ(context.Settings().Path(), platform::UserTempFolder() + QStringLiteral("QLTX.ini"));
        work = context.OcrWorkFolder();
        EXPECT_EQ(work, platform::UserTempFolder() + QStringLiteral("OCRTEMP"));
        // The claim makes the folder and marks it as this context's to remove: the destructor then
        // takes it away together with the file written into it.
        context.ClaimOcrWorkFolder();
        EXPECT_TRUE(QFileInfo(work).isDir());
        testsupport::WriteFile(work + QStringLiteral("/a.txt"), "x");
    }
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(AppContext::Instance(), nullptr);
}

TEST(AppContext, AContextThatNeverClaimedTheWorkFolderLeavesItAlone)
{
    // The folder is filled before the context exists, as it would be if another running copy of
    // the program were using it.
    const QString work = settings::OcrWorkFolder();
    ASSERT_TRUE(testsupport::WriteFile(work + QStringLiteral("/running.html"), "x"));
    {
        AppContext context;
        // Both this outright call and the destructor at the end of the block must do nothing,
        // because no claim was made.
        context.RemoveOcrWorkFolder();
    }
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/running.html")));
    DeleteFolderTree(work);
}

TEST(DeleteFolderTree, RemovesNestedContentButNeverFollowsLinks)
{
    const QString root = testsupport::MakeTempFolder(QStringLiteral("del"));
    // This second folder is reached from the tree only through the link at /t/a/link. A deletion
    // that walked through the link would take precious.jpg with it.
    const QString outside = testsupport::MakeTempFolder(QStringLiteral("keep"));
    testsupport::WriteFile(outside + QStringLiteral("/precious.jpg"), "keep");
    testsupport::WriteFile(root + QStringLiteral("/t/a/b/c.txt"), "1");
    // A plain QDir listing leaves out dot files, and a single missed entry would keep its folder
    // from being removed.
    testsupport::WriteFile(root + QStringLiteral("/t/.hidden"), "1");
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/t/a/link")));

    EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("/t")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/t")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.jpg")));
    // A path that does not exist also gives false, so a caller cannot take false to mean that
    // something was left behind.
    EXPECT_FALSE(DeleteFolderTree(root + QStringLiteral("/never")));
}

TEST(DeleteFolderTree, ALinkGivenAsTheFolderIsRemovedNotFollowed)
{
    const QString root = testsupport::MakeTempFolder(QStringLiteral("toplink"));
    const QString documents = testsupport::MakeTempFolder(QStringLiteral("Documents"));
    ASSERT_TRUE(testsupport::WriteFile(documents + QStringLiteral("/thesis.odt"), "years of work"));
    ASSERT_TRUE(testsupport::WriteFile(documents + QStringLiteral("/sub/notes.txt"), "notes"));
    // Here the link is the argument itself and not an entry met on the way down, so it has to be
    // recognised before anything is listed.
    ASSERT_TRUE(QFile::link(documents, root + QStringLiteral("/OCRTEMP")));

    EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("/OCRTEMP")));
    // isSymLink asks about the entry itself, where exists() would answer for the folder it points
    // at.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/OCRTEMP")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(documents + QStringLiteral("/thesis.odt")));
    EXPECT_TRUE(QFileInfo::exists(documents + QStringLiteral("/sub/notes.txt")));
}

TEST(AppContext, AWorkFolderPlantedAsALinkNeverEmptiesWhatItPointsAt)
{
    const QString documents = testsupport::MakeTempFolder(QStringLiteral("Documents"));
    ASSERT_TRUE(testsupport::WriteFile(documents + QStringLiteral("/thesis.odt"), "years of work"));
    const QString work = settings::OcrWorkFolder();
    // Creating a link fails when the name is taken, so whatever lies at the path has to go first.
    DeleteFolderTree(work);
    ASSERT_TRUE(QFile::link(documents, work));
    {
        AppContext context;
        // The claim, the removal and the destructor all meet the link, and none of them may reach
        // thesis.odt through it. What becomes of the link itself is left open.
        context.ClaimOcrWorkFolder();
        context.RemoveOcrWorkFolder();
    }
    EXPECT_TRUE(QFileInfo::exists(documents + QStringLiteral("/thesis.odt")));
    DeleteFolderTree(work);
}

TEST(DeleteFolderTree, AFolderThatCannotBeEmptiedStaysAndSaysSo)
{
    // Permission bits do not hold root back: the deletion would succeed and the checks below would
    // fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may delete anything";
    const QString root = testsupport::MakeTempFolder(QStringLiteral("locked"));
    testsupport::WriteFile(root + QStringLiteral("/sub/file"), "1");
    // Without write permission on sub its entries cannot be unlinked, though it can still be
    // listed and entered. The file therefore stays, and with it sub and the root.
    QFile::setPermissions(root + QStringLiteral("/sub"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(DeleteFolderTree(root));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/sub/file")));
    QFile::setPermissions(root + QStringLiteral("/sub"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(MainSettings, LoadGivesDefaultsAndMakesTheSaveFolders)
{
    CIniFile ini(testsupport::MakeTempFolder(QStringLiteral("ms")) + QStringLiteral("/QLTX.ini"));
    MainSettings s;
    // Load does more than fill the fields: the two save folders checked below exist once it
    // returns.
    s.Load(ini);
    EXPECT_EQ(s.saveRoot, platform::PicturesFolder() + QStringLiteral("/LMO"));
    EXPECT_EQ(s.pictureFolderName, QStringLiteral("Picture"));
    EXPECT_EQ(s.recordFolderName, QStringLiteral("Record"));
    EXPECT_EQ(s.namingMethod, 3);
    EXPECT_EQ(s.openPictureMethod, 1);
    EXPECT_EQ(s.ocrLanguage, 0);
    EXPECT_TRUE(QFileInfo(s.PictureFolder()).isDir());
    EXPECT_TRUE(QFileInfo(s.RecordFolder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(ini.Path())) << "reading alone writes nothing";
}

// A settings file edited by hand or by another program: what the options dialog would
// refuse is never used, the default is, so nothing is saved outside the save folder.
TEST(MainSettings, FolderValuesTheOptionsDialogWouldRefuseGiveTheirDefaults)
{
    struct Row
    {
        const char *line;
        const char *savePath; // null: the default
        const char *picture;
        const char *record;
    };
    // Each row puts one line into the file, so the keys it leaves out take their defaults as well.
    // The last row is the counterpart to the others: a valid name outside ASCII has to come
    // through unchanged.
    const Row rows[] = {
        {"PIC=../../x", nullptr, "Picture", "Record"},
        {"PIC=a/b", nullptr, "Picture", "Record"},
        {"PIC=..", nullptr, "Picture", "Record"},
        {"RECORD=.", nullptr, "Picture", "Record"},
        {"PIC=", nullptr, "Picture", "Record"},
        {"SAVEPATH=", nullptr, "Picture", "Record"},
        {"SAVEPATH=relative/scans", nullptr, "Picture", "Record"},
        {"PIC=扫描件", nullptr, "扫描件", "Record"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const QString folder = testsupport::MakeTempFolder(QStringLiteral("hand"));
        // The line is written straight into the file and not through CIniFile, so that Load meets
        // it just as a hand edit would leave it.
        ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/QLTX.ini"), QByteArray("[QLTX]\n") + row.line + "\n"));
        CIniFile ini(folder + QStringLiteral("/QLTX.ini"));
        MainSettings s;
        s.Load(ini);
        EXPECT_EQ(s.saveRoot, row.savePath ? QString::fromUtf8(row.savePath) : settings::DefaultSavePath());
        EXPECT_EQ(s.pictureFolderName, QString::fromUtf8(row.picture));
        EXPECT_EQ(s.recordFolderName, QString::fromUtf8(row.record));
        EXPECT_TRUE(s.PictureFolder().startsWith(s.saveRoot + QLatin1Char('/')));
    }
}

TEST(MainSettings, ALongSaveFolderChosenIsTheOneUsedAtTheNextStart)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("long"));
    CIniFile ini(folder + QStringLiteral("/QLTX.ini"));
    MainSettings s;
    s.Load(ini);
    QString root = folder;
    // Each step adds six characters, so the path ends up 328 to 333 characters long, and far
    // longer in bytes, as each Chinese character takes three in UTF-8.
    while (root.size() < 328)
        root += QStringLiteral("/扫描件目录");
    s.saveRoot = root;
    s.Store(ini);
    // A new MainSettings and a new CIniFile stand for the next start, so only what reached the
    // disk can be found again.
    MainSettings next;
    next.Load(CIniFile(folder + QStringLiteral("/QLTX.ini")));
    EXPECT_EQ(next.saveRoot, root);
    EXPECT_TRUE(QFileInfo(next.PictureFolder()).isDir());
}

TEST(MainSettings, StoreWritesTheSixKeysAndTheNextStartReadsThem)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("ms"));
    CIniFile ini(folder + QStringLiteral("/QLTX.ini"));
    MainSettings s;
    s.Load(ini);
    // Each value differs from its default, for instance 2 against 3 for namingMethod, so a key
    // that was not written would show up as a default in the second object.
    s.saveRoot = folder + QStringLiteral("/保存");
    s.pictureFolderName = QStringLiteral("Pics");
    s.recordFolderName = QStringLiteral("Vids");
    s.namingMethod = 2;
    s.openPictureMethod = 0;
    s.ocrLanguage = 4;
    s.Store(ini);
    // Load made folders for the old names only, so these two prove that Store creates those for
    // the new ones.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/保存/Pics")).isDir());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/保存/Vids")).isDir());
    // Reads one key directly, so that Store and Load cannot pass merely by agreeing with each
    // other on a wrong name.
    EXPECT_EQ(ini.ReadInt(settings::kNamingMethod, -1), 2);

    MainSettings next;
    next.Load(ini);
    EXPECT_EQ(next.saveRoot, s.saveRoot);
    EXPECT_EQ(next.pictureFolderName, QStringLiteral("Pics"));
    EXPECT_EQ(next.recordFolderName, QStringLiteral("Vids"));
    EXPECT_EQ(next.namingMethod, 2);
    EXPECT_EQ(next.openPictureMethod, 0);
    EXPECT_EQ(next.ocrLanguage, 4);
}

} // namespace
