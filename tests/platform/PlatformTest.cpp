#include "common/TestSupport.h"
#include "platform/Paths.h"
#include "platform/RuntimeLibrary.h"
#include "platform/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

TEST(Paths, UserTempFolderIsPrivateAndUnderTheCacheHome)
{
    const QString folder = platform::UserTempFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1String("/tervio/")));
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An existing folder with loose rights is tightened.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    platform::UserTempFolder();
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Paths, UnusedPathNumbersANameThatIsTaken)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("unused"));
    const auto at = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    EXPECT_EQ(platform::UnusedPath(at("Picture.pdf")), at("Picture.pdf"));
    ASSERT_TRUE(testsupport::WriteFile(at("Picture.pdf"), "x"));
    EXPECT_EQ(platform::UnusedPath(at("Picture.pdf")), at("Picture (2).pdf"));
    ASSERT_TRUE(testsupport::WriteFile(at("Picture (2).pdf"), "x"));
    EXPECT_EQ(platform::UnusedPath(at("Picture.pdf")), at("Picture (3).pdf"));
    // A link that leads nowhere is a name taken all the same; so is a folder.
    ASSERT_TRUE(QFile::link(at("nowhere"), at("scan.txt")));
    EXPECT_EQ(platform::UnusedPath(at("scan.txt")), at("scan (2).txt"));
    QDir(folder).mkdir(QStringLiteral("album"));
    EXPECT_EQ(platform::UnusedPath(at("album")), at("album (2)"));
    EXPECT_EQ(platform::UnusedPath(QString()), QString());
}

TEST(Paths, ProgramDirectoryIsTheFolderOfThisProgram)
{
    EXPECT_EQ(platform::ProgramDirectory(), testsupport::BinFolder());
    EXPECT_FALSE(platform::ProgramDirectory().endsWith(QLatin1Char('/')));
    EXPECT_EQ(platform::DirectoryOfPath(QStringLiteral("/a/b/c")), QStringLiteral("/a/b"));
    EXPECT_EQ(platform::DirectoryOfPath(QStringLiteral("plain")), QString());
}

TEST(SingleInstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    auto first = std::make_unique<platform::SingleInstanceLock>(QStringLiteral("LockTest"));
    EXPECT_TRUE(first->IsFirst());
    {
        platform::SingleInstanceLock second(QStringLiteral("LockTest"));
        EXPECT_FALSE(second.IsFirst());
    }
    platform::SingleInstanceLock other(QStringLiteral("OtherName"));
    EXPECT_TRUE(other.IsFirst());
    first.reset();
    platform::SingleInstanceLock third(QStringLiteral("LockTest"));
    EXPECT_TRUE(third.IsFirst());
}

TEST(RuntimeLibrary, AMissingLibraryOrSymbolGivesEmptyEntries)
{
    platform::RuntimeLibrary library;
    EXPECT_FALSE(library.Load(QStringLiteral("DoesNotExist")));
    void (*entry)() = reinterpret_cast<void (*)()>(1);
    EXPECT_FALSE(library.Bind(entry, "anything"));
    EXPECT_EQ(entry, nullptr);

    // A real library that lacks the symbol asked for.
    ASSERT_TRUE(library.LoadPath(QStringLiteral("libm.so.6")));
    double (*cosine)(double) = nullptr;
    EXPECT_TRUE(library.Bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_FALSE(library.Bind(entry, "NoSuchExport"));
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Symbol("cos"), nullptr);
}

} // namespace
