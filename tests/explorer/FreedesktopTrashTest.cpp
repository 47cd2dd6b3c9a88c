/*
 * Moves real files, folders and links through explorer::MoveToTrash and checks what lands on disk:
 * the trashed item, its .trashinfo file and the returned TrashOutcome. Cases within one file
 * system use the home trash under the sandbox's XDG_DATA_HOME, while the last two cross over to
 * /dev/shm. Those two skip themselves where it is not a second writable file system, then hold
 * ShmTrashLock until their cleanup is done. InfoPathLine reads back the recorded path for
 * comparison.
 */
#include "common/TestSupport.h"
#include "explorer/FreedesktopTrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The trash of /dev/shm is shared by every test that uses it, and tests run as
// processes of their own, side by side: one at a time holds it.
class ShmTrashLock
{
public:
    // flock waits here until the process holding the lock lets go. O_CLOEXEC keeps the descriptor
    // out of programs started meanwhile, which would otherwise keep the lock held after this
    // object is gone.
    ShmTrashLock() : m_fd(open("/dev/shm/.tervio-test-trash.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // A failed open leaves m_fd at -1, and then neither flock nor close is called.
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~ShmTrashLock()
    {
        // Closing the only descriptor of this open file also drops the lock, so no separate unlock
        // is needed. The file itself stays for the next holder.
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor twice and drop the lock while the first object still
    // counts on it.
    ShmTrashLock(const ShmTrashLock &) = delete;
    ShmTrashLock &operator=(const ShmTrashLock &) = delete;

private:
    int m_fd;
};

// Compares the device numbers of the sandbox and /dev/shm: if they are equal, a move would be a
// plain rename and the cross-device path would not be exercised. A failed stat counts as no.
bool ShmIsAnotherFileSystem()
{
    struct stat home, shm;
    return stat(QFile::encodeName(testsupport::SandboxRoot()).constData(), &home) == 0 && stat("/dev/shm", &shm) == 0 &&
           home.st_dev != shm.st_dev && access("/dev/shm", W_OK) == 0;
}

// Returns what follows "Path=" (5 characters) on the first such line, still percent-encoded, so
// callers must compare it with an encoded path. Without such a line the result is a null string.
QString InfoPathLine(const QString &infoPath)
{
    for (const QByteArray &line : testsupport::ReadFile(infoPath).split('\n'))
        if (line.startsWith("Path="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

TEST(FreedesktopTrash, InfoTextEscapesThePathAsAnAddressDoes)
{
    const QDateTime deleted(QDate(2024, 3, 7), QTime(9, 5, 1), Qt::LocalTime);
    // Each UTF-8 byte outside the plain characters becomes one escape, so 扫 gives %E6%89%AB, the
    // space %20 and the percent sign itself %25, while slashes stay. The one-digit month, day and
    // time parts are padded to two digits.
    EXPECT_EQ(explorer::TrashInfoText(QStringLiteral("/home/u/扫描/a b%.jpg"), deleted),
              QByteArray("[Trash Info]\nPath=/home/u/%E6%89%AB%E6%8F%8F/a%20b%25.jpg\n"
                         "DeletionDate=2024-03-07T09:05:01\n"));
}

TEST(FreedesktopTrash, FilesAndFoldersGoToTheHomeTrashWithUniqueNamesAndInfoFiles)
{
    // The test program's XDG_DATA_HOME lies in its own sandbox.
    const QString trash = explorer::HomeTrashFolder();
    ASSERT_TRUE(trash.startsWith(testsupport::SandboxRoot())) << qPrintable(trash);
    EXPECT_EQ(trash, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"));

    const QString folder = testsupport::MakeTempFolder(QStringLiteral("trash"));
    const QStringList trashedNames = {QStringLiteral("page.jpg"), QStringLiteral("page.2.jpg"),
                                      QStringLiteral("page.3.jpg")};
    // The same path is written and trashed three times, so the second and third meet a taken name
    // and get .2 and .3 before the extension. The content is the round's number, which shows that
    // each trashed name holds its own file.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString path = folder + QStringLiteral("/page.jpg");
        ASSERT_TRUE(testsupport::WriteFile(path, QByteArray::number(i)));
        // The info file stores whole seconds, so a deletion at 10:00:00.700 reads back as
        // 10:00:00.000, earlier than the true moment. The second taken off here keeps the
        // comparison below from failing on that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const explorer::TrashOutcome outcome = explorer::MoveToTrash(path);
        ASSERT_TRUE(outcome.ok) << qPrintable(outcome.error);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(outcome.trashedPath, trash + QStringLiteral("/files/") + trashedNames[i]);
        EXPECT_EQ(testsupport::ReadFile(outcome.trashedPath), QByteArray::number(i)) << "earlier ones are kept";
        EXPECT_EQ(outcome.infoPath, trash + QStringLiteral("/info/") + trashedNames[i] + QStringLiteral(".trashinfo"));
        const QByteArray info = testsupport::ReadFile(outcome.infoPath);
        EXPECT_TRUE(info.startsWith("[Trash Info]\n"));
        // Slashes are excluded from the encoding, as they separate folders in the recorded path.
        EXPECT_EQ(InfoPathLine(outcome.infoPath), QString::fromUtf8(QUrl::toPercentEncoding(path, "/")));
        const int dateAt = info.indexOf("DeletionDate=");
        ASSERT_GE(dateAt, 0);
        // "DeletionDate=" is 13 characters long and a date such as 2024-03-07T09:05:01 is 19,
        // which leaves out the line break.
        const QDateTime date = QDateTime::fromString(QString::fromLatin1(info.mid(dateAt + 13, 19)), Qt::ISODate);
        EXPECT_TRUE(date.isValid());
        EXPECT_GE(date, before);
        EXPECT_LE(date, QDateTime::currentDateTime().addSecs(1));
    }

    // A folder with a link inside: the folder goes whole, the link stays a link.
    const QString tree = folder + QStringLiteral("/Picture");
    ASSERT_TRUE(testsupport::WriteFile(tree + QStringLiteral("/a.jpg"), "a"));
    ASSERT_EQ(symlink("/nowhere", QFile::encodeName(tree + QStringLiteral("/dangling")).constData()), 0);
    const explorer::TrashOutcome outcome = explorer::MoveToTrash(tree);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.error);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(testsupport::ReadFile(outcome.trashedPath + QStringLiteral("/a.jpg")), "a");
    // QFileInfo::exists follows links and would say false for this one even when it was moved
    // properly, so the link itself is asked about.
    EXPECT_TRUE(QFileInfo(outcome.trashedPath + QStringLiteral("/dangling")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outcome.infoPath));
}

TEST(FreedesktopTrash, AMissingDataFolderIsMade)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Only the newaccount folder exists at this point; .local/share and the Trash folders below it
    // have to be created by the move.
    const QString data = testsupport::MakeTempFolder(QStringLiteral("newaccount")) + QStringLiteral("/.local/share");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString path = testsupport::MakeTempFolder(QStringLiteral("newfiles")) + QStringLiteral("/a.jpg");
    testsupport::WriteFile(path, "a");
    const explorer::TrashOutcome outcome = explorer::MoveToTrash(path);
    // Restored before the first ASSERT, which returns from the test on failure and would leave
    // later tests in this process with the wrong data folder.
    qputenv("XDG_DATA_HOME", saved);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.error);
    EXPECT_EQ(outcome.trashedPath, data + QStringLiteral("/Trash/files/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Trash/info/a.jpg.trashinfo")));
}

TEST(FreedesktopTrash, ALinkIsTrashedItselfAndNothingMissingIsClaimed)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("trashlink"));
    const QString target = folder + QStringLiteral("/target.jpg");
    const QString link = folder + QStringLiteral("/link.jpg");
    ASSERT_TRUE(testsupport::WriteFile(target, "t"));
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const explorer::TrashOutcome outcome = explorer::MoveToTrash(link);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.error);
    EXPECT_TRUE(QFileInfo(outcome.trashedPath).isSymLink());
    EXPECT_EQ(testsupport::ReadFile(target), "t") << "what the link names stays";

    // The link trashed above already has an info file here, so the listing is compared with one
    // taken before the failing call and not with an empty list.
    const QStringList infoBefore = QDir(explorer::HomeTrashFolder() + QStringLiteral("/info")).entryList(QDir::Files);
    const explorer::TrashOutcome missing = explorer::MoveToTrash(folder + QStringLiteral("/gone.jpg"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_EQ(QDir(explorer::HomeTrashFolder() + QStringLiteral("/info")).entryList(QDir::Files), infoBefore)
        << "no info file is left for a failure";
}

// A file on another file system than the home folder goes to that file system's own
// trash, with its path relative to the file system's top folder. Runs where /dev/shm
// is a separate writable file system, as it is on most Linux systems.
TEST(FreedesktopTrash, AFileOnAnotherFileSystemStaysOnIt)
{
    struct stat home, shm;
    if (stat(QFile::encodeName(testsupport::SandboxRoot()).constData(), &home) != 0 ||
        stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    const ShmTrashLock lock;
    const QString ownTrash = QStringLiteral("/dev/shm/.Trash-%1").arg(getuid());
    // Asked under the lock, since another test could otherwise create or remove this trash between
    // the question and the cleanup that relies on the answer.
    const bool existed = QFileInfo::exists(ownTrash);
    const QString folder = QStringLiteral("/dev/shm/tervio-trash-test-%1").arg(getpid());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/scan.jpg");
    ASSERT_TRUE(testsupport::WriteFile(path, "far"));

    const explorer::TrashOutcome outcome = explorer::MoveToTrash(path);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.error);
    EXPECT_FALSE(QFileInfo::exists(path));
    // With a shared .Trash folder at the top, the move may choose that one, so the per-user folder
    // and its permissions are checked only without it.
    if (!QFileInfo(QStringLiteral("/dev/shm/.Trash")).isDir()) {
        EXPECT_EQ(outcome.trashFolder, ownTrash);
        EXPECT_EQ(QFileInfo(ownTrash).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
            << "the trash is private";
    }
    EXPECT_EQ(testsupport::ReadFile(outcome.trashedPath), "far");
    // The leading /dev/shm/ is dropped: process 42 expects tervio-trash-test-42/scan.jpg. These
    // characters need no escapes, so the encoded line equals the plain path.
    EXPECT_EQ(InfoPathLine(outcome.infoPath), QStringLiteral("tervio-trash-test-%1/scan.jpg").arg(getpid()));

    // A trash that was there before may hold the user's own files, so only this test's two entries
    // are removed from it; the whole folder goes only if this run brought it about.
    QFile::remove(outcome.trashedPath);
    QFile::remove(outcome.infoPath);
    QDir(folder).removeRecursively();
    if (!existed)
        QDir(ownTrash).removeRecursively();
}

// Where the file's own file system has no usable trash, it is copied into the home
// trash. Should another program take the claimed name there meanwhile, the failed copy
// leaves that program's file alone, and the file stays where it was.
TEST(FreedesktopTrash, ACopyIntoTheHomeTrashLeavesANameTakenMeanwhileToItsOwner)
{
    if (!ShmIsAnotherFileSystem())
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    const ShmTrashLock lock;
    const QString ownTrash = QStringLiteral("/dev/shm/.Trash-%1").arg(getuid());
    if (QFileInfo::exists(ownTrash) || QFileInfo::exists(QStringLiteral("/dev/shm/.Trash")))
        GTEST_SKIP() << "/dev/shm has a trash that this test cannot block";
    // A file where the trash folder would be: this file system's trash cannot be used.
    ASSERT_TRUE(testsupport::WriteFile(ownTrash, "not a folder"));
    const QString folder = QStringLiteral("/dev/shm/tervio-trash-race-%1").arg(getpid());
    // The process number makes the name unique, so the file should get it in the home trash
    // without a number added, and the path in theirs can be worked out beforehand.
    const QString name = QStringLiteral("race-%1.jpg").arg(getpid());
    const QString path = folder + QLatin1Char('/') + name;
    ASSERT_TRUE(testsupport::WriteFile(path, "mine"));
    const QString theirs = explorer::HomeTrashFolder() + QStringLiteral("/files/") + name;

    bool made = false;
    // The hook plays the other program: when the copy enters the source file, it writes a file at
    // the destination name. The made flag keeps it from writing again once that has succeeded.
    const explorer::TransferHooks hooks{{}, {}, [&](const QString &entering) {
        if (!made && entering == path)
            made = testsupport::WriteFile(theirs, "theirs");
    }};
    const explorer::TrashOutcome outcome = explorer::MoveToTrash(path, hooks);
    // Shows that the hook ran; without this, a move that failed earlier for some other reason
    // would satisfy the checks below.
    EXPECT_TRUE(made) << "the file was copied into the home trash";
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(testsupport::ReadFile(theirs), "theirs") << "the other program's file stays";
    EXPECT_EQ(testsupport::ReadFile(path), "mine") << "the file stays where it was";
    EXPECT_FALSE(QFileInfo::exists(explorer::HomeTrashFolder() + QStringLiteral("/info/") + name +
                                   QStringLiteral(".trashinfo")))
        << "the claimed name is given back";

    // The blocking file must go while the lock is still held, or the next test to take the lock
    // would find the trash of /dev/shm unusable.
    QFile::remove(ownTrash);
    QFile::remove(theirs);
    QDir(folder).removeRecursively();
}

} // namespace
