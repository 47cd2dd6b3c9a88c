/*
 * Checks the platform helpers against the real file system and the real library loader: the
 * private temporary folder, free file names, the single instance lock and binding functions at run
 * time. The folder tests steer UserTempFolder through XDG_CACHE_HOME, which belongs to the whole
 * process, so CacheHome swaps it for one scope and puts it back. Cases that need a folder of
 * another user run where chown succeeds and are passed over elsewhere.
 */
#include "common/TestSupport.h"
#include "platform/Paths.h"
#include "platform/RuntimeLibrary.h"
#include "platform/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Paths, UserTempFolderIsPrivateAndUnderTheCacheHome)
{
    const QString folder = platform::UserTempFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1String("/tervio/")));
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask leaves out the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An existing folder with loose rights is tightened.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Called for its effect: a call that finds the folder already there must still check its
    // rights and narrow them from 0755 to 0700.
    platform::UserTempFolder();
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Points the cache home at a folder of the test's own for the life of the object.
class CacheHome
{
public:
    // The members are set before the body runs, so the old value is saved before the variable is
    // replaced.
    CacheHome() : m_previous(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder));
    }
    ~CacheHome() { qputenv("XDG_CACHE_HOME", m_previous); }
    const QString &Folder() const { return m_folder; }
    // Names the place where the private folder would go but creates nothing there, which leaves it
    // free for a test to plant something.
    QString Private() const { return m_folder + QStringLiteral("/tervio"); }

private:
    QString m_folder = testsupport::MakeTempFolder(QStringLiteral("cache"));
    QByteArray m_previous;
};

// Any id but the test's own would do. Giving a folder away to it normally takes root rights.
constexpr uid_t kOtherUser = 12345;

// Each row plants something at the private folder's place, as another local user or an
// accident could; none of them may be read or written, and the program must carry on
// in a private folder of its own.
TEST(Paths, AnUntrustedPrivateFolderIsNeverUsed)
{
    struct Row
    {
        const char *name;
        std::function<bool(const CacheHome &)> plant; // false: cannot be set up here
        // Tells a row that may fail to set up for lack of rights from one whose failure is a real
        // fault of the test.
        bool needsChown;
    };
    const Row rows[] = {
        {"a symbolic link to a folder of the user's",
         [](const CacheHome &home) {
             // The target is a good folder of the user's own, so the link itself is the one thing
             // left to refuse.
             const QString target = testsupport::MakeTempFolder(QStringLiteral("documents"));
             return QFile::link(target, home.Private());
         },
         false},
        {"a folder another user made first (shared cache folder)",
         [](const CacheHome &home) {
             return QDir().mkpath(home.Private())
                    && ::chown(QFile::encodeName(home.Private()).constData(), kOtherUser, kOtherUser) == 0;
         },
         true},
        {"another user's folder open to everybody",
         [](const CacheHome &home) {
             // Mode 01777 lets everybody write, so being able to write there must not be enough:
             // the owner decides.
             return QDir().mkpath(home.Private())
                    && ::chown(QFile::encodeName(home.Private()).constData(), kOtherUser, kOtherUser) == 0
                    && ::chmod(QFile::encodeName(home.Private()).constData(), 01777) == 0;
         },
         true},
        {"a plain file", [](const CacheHome &home) { return testsupport::WriteFile(home.Private(), "x"); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so nothing planted by one row is met by the next.
        CacheHome home;
        if (!row.plant(home)) {
            if (row.needsChown)
                continue; // not root: another user's folder cannot be made here
            FAIL() << "could not set the row up";
        }
        // The capture spans both calls, so a warning repeated by the second one would be seen
        // below.
        testing::internal::CaptureStderr();
        const QString folder = platform::UserTempFolder();
        const QString again = platform::UserTempFolder();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(folder.startsWith(home.Folder())) << folder.toStdString();
        EXPECT_EQ(again, folder) << "one folder for the whole run";
        EXPECT_NE(said.find(QFile::encodeName(home.Private()).toStdString()), std::string::npos) << said;
        // The returned path ends in a slash. It is searched for without it, so the message may
        // print the folder either way.
        EXPECT_NE(said.find(QFile::encodeName(folder.chopped(1)).toStdString()), std::string::npos) << said;
        // The second search starts one character after the first hit, so finding nothing means the
        // prefix was printed once.
        EXPECT_EQ(said.find("tervio:", said.find("tervio:") + 1), std::string::npos) << "said once: " << said;
        struct stat st{};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(platform::PrivateFolderProblem(folder).isEmpty());
    }
}

TEST(Paths, PrivateFolderProblemNamesWhatIsWrong)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("judge"));
    EXPECT_TRUE(platform::PrivateFolderProblem(folder).isEmpty());
    ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("-link")));
    // The link leads to the folder just accepted above, so the path itself is judged and not what
    // it points to.
    EXPECT_EQ(platform::PrivateFolderProblem(folder + QStringLiteral("-link")), QStringLiteral("is a symbolic link"));
    EXPECT_FALSE(platform::PrivateFolderProblem(folder + QStringLiteral("/absent")).isEmpty());
    // Comes last because the folder no longer belongs to the test afterwards. Without the rights
    // to do this the check is left out.
    if (::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) == 0) {
        EXPECT_EQ(platform::PrivateFolderProblem(folder), QStringLiteral("belongs to another user"));
    }
}

TEST(Paths, UnusedPathNumbersANameThatIsTaken)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("unused"));
    const auto at = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    EXPECT_EQ(platform::UnusedPath(at("Picture.pdf")), at("Picture.pdf"));
    ASSERT_TRUE(testsupport::WriteFile(at("Picture.pdf"), "x"));
    // The number starts at 2 and goes before the extension. UnusedPath creates no file, so the
    // test writes each name itself before asking for the next.
    EXPECT_EQ(platform::UnusedPath(at("Picture.pdf")), at("Picture (2).pdf"));
    ASSERT_TRUE(testsupport::WriteFile(at("Picture (2).pdf"), "x"));
    EXPECT_EQ(platform::UnusedPath(at("Picture.pdf")), at("Picture (3).pdf"));
    // A link that leads nowhere is a name taken all the same; so is a folder.
    ASSERT_TRUE(QFile::link(at("nowhere"), at("scan.txt")));
    // QFile::exists follows links and would report this name as free, so that test alone is not
    // enough here.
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

// Both locks live in one process, so the refusal must hold between two objects and not just
// between two programs. Different names do not hinder one another.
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
    // The pointer is there for this step: the first lock is let go in the middle of the test, and
    // the name can be taken again.
    first.reset();
    platform::SingleInstanceLock third(QStringLiteral("LockTest"));
    EXPECT_TRUE(third.IsFirst());
}

TEST(RuntimeLibrary, AMissingLibraryOrSymbolGivesEmptyEntries)
{
    platform::RuntimeLibrary library;
    EXPECT_FALSE(library.Load(QStringLiteral("DoesNotExist")));
    // A value other than null, never called, so that the check below proves Bind cleared the
    // pointer and did not simply leave it alone.
    void (*entry)() = reinterpret_cast<void (*)()>(1);
    EXPECT_FALSE(library.Bind(entry, "anything"));
    EXPECT_EQ(entry, nullptr);

    // A real library that lacks the symbol asked for.
    ASSERT_TRUE(library.LoadPath(QStringLiteral("libm.so.6")));
    // The type of the pointer is the one statement of the signature; the loader knows the name
    // alone. It must match the C function cos, which takes and returns a double.
    double (*cosine)(double) = nullptr;
    EXPECT_TRUE(library.Bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_FALSE(library.Bind(entry, "NoSuchExport"));
    // From here on cosine must not be called, as it points into the library that was let go.
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Symbol("cos"), nullptr);
}

} // namespace
