/*
 * Checks how CIniFile reads and writes single keys of the [QLTX] section in a file on disk, from
 * parsing rules and length limits to files it must leave alone. The fixture gives each test a
 * folder, a path in it and a CIniFile bound to that path; the tests then lay down raw text and
 * read it through the object, or write a key and compare the file's bytes. The object may exist
 * before its file does, and a change made behind its back has to show at the next read. Two
 * helpers serve the tests that need ordinary-user rights or a count of the bytes read.
 */
#include "common/TestSupport.h"
#include "settings/CIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <QDateTime>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using settings::CIniFile;

namespace {

// Runs work inside folder with the rights of an ordinary user: in a child process that
// has given up root's rights when the test runs as root (for whom file permissions do
// not bite), after handing the folder and its files to that user and letting it pass
// through the test's own folders above. True when work ran and the child ended normally.
bool RunInFolderWithoutPrivileges(const QString &folder, const std::function<void()> &work)
{
    // Permission bits already bind an ordinary user, so work runs in this process, with only the
    // current directory changed and then put back.
    if (::geteuid() != 0) {
        const QString previous = QDir::currentPath();
        if (!QDir::setCurrent(folder))
            return false;
        work();
        return QDir::setCurrent(previous);
    }
    constexpr uid_t kNobody = 65534;
    QStringList paths{folder};
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        paths << folder + QLatin1Char('/') + name;
    // Ownership has to change now, while the process still has root's rights; an ordinary user
    // cannot give files away.
    for (const QString &path : paths)
        if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
            return false;
    // Adds the execute right for others at each level from the parent up to the sandbox root,
    // since that is the right that lets another user pass through a directory. The break keeps the
    // walk from going above the sandbox.
    for (QDir above = QFileInfo(folder).dir(); above.path().startsWith(testsupport::SandboxRoot()); above.cdUp()) {
        const QString path = above.path();
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOther);
        if (path == testsupport::SandboxRoot())
            break;
    }
    // Root's rights cannot be taken back once setuid has given them up, so a child gives them up
    // and the test process keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order counts: after setuid the process may no longer change its group, so setgid
        // comes first. The folder is entered before both, so that work can use names relative to
        // it.
        if (::chdir(QFile::encodeName(folder).constData()) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        // An expectation that fails inside work is recorded in the child only; the parent learns
        // nothing but the exit status. The child then leaves by _exit, so it neither runs the
        // parent's exit handlers nor flushes its copied buffers.
        work();
        ::_exit(0);
    }
    int status = 0;
    // When fork fails, child is -1 and the first condition stops the chain; waitpid with -1 would
    // wait for any child at all.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CIniFileTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, so folder has to stay ahead of
    // path, and path ahead of ini.
    QString folder = testsupport::MakeTempFolder(QStringLiteral("ini"));
    QString path = folder + QStringLiteral("/QLTX.ini");
    CIniFile ini{path};

    // Replaces the whole file without ini knowing. The text ends at its first null byte, and a
    // failed ASSERT returns from Write only, not from the test that called it.
    void Write(const char *text) { ASSERT_TRUE(testsupport::WriteFile(path, QByteArray(text))); }
};

TEST_F(CIniFileTest, MissingFileAndMissingKeysGiveTheDefaults)
{
    // No file has been written yet, so these reads can only give back the defaults handed to them.
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), QStringLiteral("Picture")), QStringLiteral("Picture"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 0);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("NAMEDMETHOD"), 3), 3);
    Write("[OTHER]\nPIC=Elsewhere\n[QLTX]\nRECORD=R\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), QStringLiteral("Picture")), QStringLiteral("Picture"))
        << "a key in another section is not ours";
}

TEST_F(CIniFileTest, IntegerReadingRules)
{
    struct Row
    {
        const char *value;
        int expected;
    };
    // Reading takes the leading digits and stops at the first other character, so "12abc" gives 12
    // and "abc" gives 0. A negative number also gives 0, and one too large for an int is held at
    // INT_MAX. Among these rows only the empty value falls back to the default of 123.
    const Row rows[] = {
        {"41", 41},        {"abc", 0},    {"12abc", 12},    {"  7  ", 7},          {"", 123},
        {"-5", 0},         {"007", 7},    {"\"9\"", 9},     {"99999999999", INT_MAX}, {"2147483647", INT_MAX},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        Write((std::string("[QLTX]\nPICINDEX=") + row.value + "\n").c_str());
        EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 123), row.expected);
    }
}

TEST_F(CIniFileTest, StringReadingRules)
{
    // Section and key names match whatever their case, spaces around a value are dropped unless
    // quotes enclose them, and the first of two equal keys wins. SAVEPATH stands here twice but
    // never counts, once in a comment and once under [QLTX2], so a section has to match by its
    // full name and not by its beginning.
    Write("; a comment\n"
          "[qltx]\n"
          "  pic  =  Bilder  \n"
          "RECORD=\"  quoted  \"\n"
          "PIC=second occurrence ignored\n"
          "# SAVEPATH=/commented\n"
          "EMPTY=\n"
          "[QLTX2]\n"
          "SAVEPATH=/not/ours\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), {}), QStringLiteral("Bilder"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("RECORD"), {}), QStringLiteral("  quoted  "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("SAVEPATH"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("EMPTY"), QStringLiteral("def")), QStringLiteral("def"))
        << "an empty value means the default";
}

// A save folder is read back as it was chosen, however long a path the system takes.
TEST_F(CIniFileTest, LongValuesAreKeptWholeUpToThePathLimit)
{
    const QString value = QLatin1Char('/') + QString(327, QLatin1Char('x'));
    ini.WriteString(QStringLiteral("SAVEPATH"), value);
    EXPECT_EQ(CIniFile(path).ReadString(QStringLiteral("SAVEPATH"), {}), value) << "read back at the next start";
    const QString chinese = QString(1300, QChar(0x56FE)); // 图, 3 bytes each
    ini.WriteString(QStringLiteral("SAVEPATH"), chinese);
    EXPECT_EQ(CIniFile(path).ReadString(QStringLiteral("SAVEPATH"), {}), chinese);
    // A value over the limit is cut and not refused. The 5000 characters have to stay above
    // kMaxValueLength, or this would no longer test the cut.
    const QString tooLong = QString(5000, QLatin1Char('y'));
    ini.WriteString(QStringLiteral("SAVEPATH"), tooLong);
    EXPECT_EQ(CIniFile(path).ReadString(QStringLiteral("SAVEPATH"), {}), tooLong.left(CIniFile::kMaxValueLength));
}

TEST_F(CIniFileTest, WritesCreateTheFileAndSectionAndKeepEverythingElse)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 1);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[QLTX]\nPICINDEX=1\n"));

    Write("[OTHER]\nA=1\n\n[QLTX]\nPIC=P\n; keep me\n\n[LAST]\nB=2\n");
    // PICINDEX is new to the section, so it goes after the last line that is not blank, here the
    // comment, and before the gap that parts it from [LAST]. The write to pic finds the PIC line
    // and replaces it in place, in the spelling just given.
    ini.WriteInt(QStringLiteral("PICINDEX"), 42);
    ini.WriteString(QStringLiteral("pic"), QStringLiteral("Q"));
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[OTHER]\nA=1\n\n[QLTX]\npic=Q\n; keep me\nPICINDEX=42\n\n[LAST]\nB=2\n"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 42);
}

TEST_F(CIniFileTest, ALineBreakInAValueCannotAddOrBreakKeys)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 5);
    // Each line break character turns into one space, so \n leaves one and \r\n leaves two.
    // Written as it is, the value would add a second PICINDEX line and a header that ends the
    // section early.
    ini.WriteString(QStringLiteral("PIC"), QStringLiteral("evil\nPICINDEX=999\r\n[OTHER]"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), {}), QStringLiteral("evil PICINDEX=999  [OTHER]"));
    ini.WriteInt(QStringLiteral("RECORDINDEX"), 3);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("RECORDINDEX"), 0), 3) << "the section must still be whole";
}

TEST_F(CIniFileTest, AnUnwritableFileKeepsItsContentAndWritesAreSilent)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 8);
    CIniFile nowhere(folder + QStringLiteral("/missing/folder/QLTX.ini"));
    // The folders above the file do not exist and the write does not make them, so the value is
    // lost without an error. The read after it gives the default 0 and not 9: a failed write is
    // not remembered in the object either.
    nowhere.WriteInt(QStringLiteral("PICINDEX"), 9);
    EXPECT_EQ(nowhere.ReadInt(QStringLiteral("PICINDEX"), 0), 0);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 8);
}

// A settings file that is there but cannot be read must not be replaced by one holding
// only the key being written: every other setting would be lost.
TEST_F(CIniFileTest, AWriteToAFileThatCannotBeReadKeepsEveryKey)
{
    Write("[QLTX]\nSAVEPATH=/data/scans\nPICINDEX=41\nNAMEDMETHOD=2\n");
    // Taken while the file can still be read, as the permission to do so is removed next.
    const QByteArray before = testsupport::ReadFile(path);
    // Writable but not readable: nothing stops a write from replacing it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    ASSERT_TRUE(RunInFolderWithoutPrivileges(folder, [] {
        // The relative name works because the helper has made folder the current directory.
        CIniFile relative(QStringLiteral("QLTX.ini"));
        relative.WriteInt(QStringLiteral("PICINDEX"), 42);
    }));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadFile(path)), QString::fromUtf8(before));
}

// What may lie at the settings file's name besides a settings file. None of them may
// stall or flood the start, none is taken for settings, and none is overwritten.
TEST_F(CIniFileTest, OnlyARegularFileOfSaneSizeIsReadAndNothingElseIsReplaced)
{
    struct Row
    {
        const char *name;
        // Puts the object at the given path and tells whether that worked; false ends the test,
        // which would otherwise pass against a name where nothing lies.
        std::function<bool(const QString &)> plant;
    };
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end.
    // Where the content holds PICINDEX=77, reading the default 5 proves that the file was turned
    // down as a whole.
    const Row rows[] = {
        {"a FIFO nobody writes to", [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [](const QString &at) { return QFile::link(QStringLiteral("/dev/zero"), at); }},
        {"a link to a good settings file elsewhere",
         [](const QString &at) {
             // The target is a settings file in good order, so the link itself can be the only
             // reason to refuse it.
             const QString elsewhere = testsupport::MakeTempFolder(QStringLiteral("other")) + QStringLiteral("/QLTX.ini");
             return testsupport::WriteFile(elsewhere, "[QLTX]\nPICINDEX=77\n") && QFile::link(elsewhere, at);
         }},
        {"a 200 MB file",
         [](const QString &at) {
             QFile file(at);
             // resize extends the file without writing the bytes, which on most file systems costs
             // hardly any time or space.
             return file.open(QIODevice::WriteOnly) && file.write("[QLTX]\nPICINDEX=77\n") > 0
                    && file.resize(200 * 1024 * 1024);
         }},
        {"a file just over the limit",
         [](const QString &at) {
             // The two lines take 19 bytes on top of kMaxFileSize, so the file is over the limit
             // by just those.
             return testsupport::WriteFile(at, "[QLTX]\nPICINDEX=77\n" + QByteArray(CIniFile::kMaxFileSize, ';'));
         }},
        {"a folder", [](const QString &at) { return QDir().mkpath(at); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString at = testsupport::MakeTempFolder(QStringLiteral("odd")) + QStringLiteral("/QLTX.ini");
        ASSERT_TRUE(row.plant(at));
        struct stat before{};
        // lstat describes the entry itself and not what a link leads to, so a link replaced by a
        // regular file would be noticed.
        ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &before), 0);
        CIniFile odd(at);
        EXPECT_EQ(odd.ReadInt(QStringLiteral("PICINDEX"), 5), 5);
        EXPECT_EQ(odd.ReadString(QStringLiteral("PIC"), QStringLiteral("Picture")), QStringLiteral("Picture"));
        odd.WriteInt(QStringLiteral("PICINDEX"), 6);
        EXPECT_EQ(odd.ReadInt(QStringLiteral("PICINDEX"), 5), 5);
        struct stat after{};
        ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &after), 0);
        // Writing a new file and renaming it over the old one would change the inode, even if size
        // and mode came out the same.
        EXPECT_EQ(after.st_ino, before.st_ino) << "left as it is";
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Hidden is needed to list temporary files whose names begin with a dot, and System to
        // list a FIFO.
        EXPECT_EQ(QDir(QFileInfo(at).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("QLTX.ini")}) << "no file written beside it";
    }
}

// Lines the program does not change are somebody's: another program's section, a
// comment in another encoding, Windows line ends, a last line without its end.
TEST_F(CIniFileTest, AWriteKeepsEveryOtherLineByteForByte)
{
    const QByteArray gbkComment = "; \xC9\xE8\xD6\xC3\xCE\xC4\xBC\xFE\r\n"; // 设置文件 in GBK
    // The text starts with a byte order mark and holds bytes that are not valid UTF-8, so a write
    // that decoded the whole file and encoded it again would alter lines it was not asked to
    // touch.
    const QByteArray head = "\xEF\xBB\xBF[Other]\r\nName=\xB2\xE2\xCA\xD4\r\n" + gbkComment + "[QLTX]\r\n";
    const QByteArray middle = "  PIC = Bilder  \r\n\t; note\r\n";
    const QByteArray tail = "[Last]\r\nX=\xFF\xFE";
    Write((head + "PICINDEX=1\r\n" + middle + tail).constData());

    ini.WriteInt(QStringLiteral("PICINDEX"), 2);
    EXPECT_EQ(testsupport::ReadFile(path), head + "PICINDEX=2\r\n" + middle + tail);
    ini.WriteInt(QStringLiteral("RECORDINDEX"), 9);
    EXPECT_EQ(testsupport::ReadFile(path), head + "PICINDEX=2\r\n" + middle + "RECORDINDEX=9\r\n" + tail)
        << "a new key after the section's last line, with the file's line end";
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), {}), QStringLiteral("Bilder"));

    // The section's last line is now the file's last as well and has no line end. It has to be
    // given one first, or the result would read PICINDEX=1RECORDINDEX=3.
    Write("[QLTX]\nPICINDEX=1");
    ini.WriteInt(QStringLiteral("RECORDINDEX"), 3);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[QLTX]\nPICINDEX=1\nRECORDINDEX=3\n"));
}

// How many bytes this process has read from files so far.
qint64 BytesReadByThisProcess()
{
    // The rchar counter grows with what read calls return, whether or not a disk was touched, so a
    // file read again from the cache still shows. Reading this entry adds a little to it as well.
    const QByteArray io = testsupport::ReadFile(QStringLiteral("/proc/self/io"));
    for (const QByteArray &line : io.split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

TEST_F(CIniFileTest, TheFileIsReadOnceAndAgainOnlyWhenItChanged)
{
    // Large (but within the limit), so that reading it again would show.
    const QByteArray padding = "; " + QByteArray(600 * 1024, '-') + "\n";
    Write(("[QLTX]\nPICINDEX=4\n" + padding).constData());
    // Old enough that a change in the same moment cannot go unseen.
    {
        QFile file(path);
        // ReadWrite keeps the content, where WriteOnly would empty the file before its time is
        // set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    CIniFile fresh(path);
    EXPECT_EQ(fresh.ReadInt(QStringLiteral("PICINDEX"), 0), 4);
    // Counting starts after the first read, which has to load the file. The twenty reads that
    // follow must together stay below the size of the padding, so even one full reading more would
    // fail.
    const qint64 before = BytesReadByThisProcess();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fresh.ReadInt(QStringLiteral("PICINDEX"), 0), 4);
        EXPECT_EQ(fresh.ReadString(QStringLiteral("PIC"), QStringLiteral("Picture")), QStringLiteral("Picture"));
    }
    EXPECT_LT(BytesReadByThisProcess() - before, padding.size()) << "not read again";

    // The new text is exactly as long as the old, so the size cannot give the change away; the
    // modification time, a minute old until now, can.
    Write(("[QLTX]\nPICINDEX=5\n" + padding).constData());
    EXPECT_EQ(fresh.ReadInt(QStringLiteral("PICINDEX"), 0), 5) << "another program's change is seen";
}

TEST_F(CIniFileTest, TemporaryFilesACrashLeftAreRecognisedAndRemoved)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 1);
    // A leftover is named with a dot, the settings file's own name, eight characters and .part.
    // The names in the next list each miss one part of that, such as the leading dot or the eight
    // characters, or are quite different, and have to stay.
    const QStringList left = {QStringLiteral(".QLTX.ini.k3x9a0qz.part"), QStringLiteral(".QLTX.ini.00000000.part")};
    const QStringList others = {QStringLiteral(".QLTX.ini.short.part"), QStringLiteral("QLTX.ini.k3x9a0qz.part"),
                                QStringLiteral(".other.ini.k3x9a0qz.part"), QStringLiteral("notes.txt")};
    for (const QString &name : left + others)
        ASSERT_TRUE(testsupport::WriteFile(folder + QLatin1Char('/') + name, "x"));
    ini.RemoveLeftTemporaryFiles();
    QStringList expected = others;
    expected << QStringLiteral("QLTX.ini");
    expected.sort();
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 1);
}

} // namespace
