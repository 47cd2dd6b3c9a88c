#include "common/TestSupport.h"
#include "settings/CIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>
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
    for (const QString &path : paths)
        if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
            return false;
    for (QDir above = QFileInfo(folder).dir(); above.path().startsWith(testsupport::SandboxRoot()); above.cdUp()) {
        const QString path = above.path();
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOther);
        if (path == testsupport::SandboxRoot())
            break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(QFile::encodeName(folder).constData()) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        work();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CIniFileTest : public ::testing::Test
{
protected:
    QString folder = testsupport::MakeTempFolder(QStringLiteral("ini"));
    QString path = folder + QStringLiteral("/QLTX.ini");
    CIniFile ini{path};

    void Write(const char *text) { ASSERT_TRUE(testsupport::WriteFile(path, QByteArray(text))); }
};

TEST_F(CIniFileTest, MissingFileAndMissingKeysGiveTheDefaults)
{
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
    const Row rows[] = {
        {"41", 41},        {"abc", 0},    {"12abc", 12},    {"  7  ", 7},          {"", 0},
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
    EXPECT_EQ(ini.ReadString(QStringLiteral("EMPTY"), QStringLiteral("def")), QString());
}

TEST_F(CIniFileTest, LongValuesAreCutTo255Characters)
{
    const QString value = QString(300, QLatin1Char('x'));
    ini.WriteString(QStringLiteral("SAVEPATH"), value);
    EXPECT_EQ(ini.ReadString(QStringLiteral("SAVEPATH"), {}), value.left(255));
    const QString chinese = QString(300, QChar(0x56FE)); // 图
    ini.WriteString(QStringLiteral("SAVEPATH"), chinese);
    EXPECT_EQ(ini.ReadString(QStringLiteral("SAVEPATH"), {}), chinese.left(255)) << "characters, not bytes";
}

TEST_F(CIniFileTest, WritesCreateTheFileAndSectionAndKeepEverythingElse)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 1);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[QLTX]\nPICINDEX=1\n"));

    Write("[OTHER]\nA=1\n\n[QLTX]\nPIC=P\n; keep me\n\n[LAST]\nB=2\n");
    ini.WriteInt(QStringLiteral("PICINDEX"), 42);
    ini.WriteString(QStringLiteral("pic"), QStringLiteral("Q"));
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[OTHER]\nA=1\n\n[QLTX]\npic=Q\n; keep me\nPICINDEX=42\n\n[LAST]\nB=2\n"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 42);
}

TEST_F(CIniFileTest, ALineBreakInAValueCannotAddOrBreakKeys)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 5);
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
    nowhere.WriteInt(QStringLiteral("PICINDEX"), 9);
    EXPECT_EQ(nowhere.ReadInt(QStringLiteral("PICINDEX"), 0), 0);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 8);
}

// A settings file that is there but cannot be read must not be replaced by one holding
// only the key being written: every other setting would be lost.
TEST_F(CIniFileTest, AWriteToAFileThatCannotBeReadKeepsEveryKey)
{
    Write("[QLTX]\nSAVEPATH=/data/scans\nPICINDEX=41\nNAMEDMETHOD=2\n");
    const QByteArray before = testsupport::ReadFile(path);
    // Writable but not readable: nothing stops a write from replacing it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    ASSERT_TRUE(RunInFolderWithoutPrivileges(folder, [] {
        CIniFile relative(QStringLiteral("QLTX.ini"));
        relative.WriteInt(QStringLiteral("PICINDEX"), 42);
    }));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadFile(path)), QString::fromUtf8(before));
}

} // namespace
