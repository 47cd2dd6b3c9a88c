// The service's files: the token, the always-allowed origins, the administrators' list,
// the audit log, and the settings keys.
#include "service/AuditLog.h"
#include "service/ConsentStore.h"
#include "service/PrivateFile.h"
#include "service/ServiceSettings.h"
#include "service/ServiceToken.h"
#include "settings/CIniFile.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace service;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Runs the service's file-backed parts on files in temporary folders and checks both what the
// objects answer and what is on disk. Where something must outlive a run, a second object is built
// on the same path, so only what reached the file can carry over. ModeOf supplies the permission
// bits that the token, consent and log cases compare with 0600. The settings cases write and read
// through one ini object, and one of them occupies a real loopback port to see when a configured
// service starts.
int ModeOf(const QString &path)
{
    // lstat looks at the entry itself, so for a symbolic link it does not report the target's
    // mode.
    struct stat info {};
    // A missing entry gives -1, which no permission value equals, so a comparison with 0600 fails
    // instead of passing by chance.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and the special bits: 0100600 for a plain file becomes 0600.
    return int(info.st_mode & 0777);
}

} // namespace

// The first object has to create the file and the second has to read it back, which is why their
// tokens must agree, while a path in another folder must give a different token.
TEST(ServiceToken, IsMadeOncePrivateAndKept)
{
    const QString path = MakeTempFolder() + QStringLiteral("/service-token");
    const ServiceToken first(path);
    ASSERT_EQ(first.Token().size(), 64);
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ReadFile(path).trimmed(), first.Token());

    const ServiceToken again(path);
    EXPECT_EQ(again.Token(), first.Token());
    EXPECT_TRUE(again.Matches(first.Token()));
    // The first 63 of 64 characters are all correct, so this fails if only the given length were
    // compared; the empty array is the extreme of the same case.
    EXPECT_FALSE(again.Matches(first.Token().left(63)));
    EXPECT_FALSE(again.Matches(QByteArray()));

    const ServiceToken other(MakeTempFolder() + QStringLiteral("/service-token"));
    EXPECT_NE(other.Token(), first.Token());
}

TEST(ServiceToken, ReplacesWhatCannotBeTrustedAndTightensALooseMode)
{
    // The link flag chooses how the file is laid out, and kept says whether the token in it must
    // survive.
    struct Row { const char *name; QByteArray content; bool link; bool kept; };
    const QByteArray good(64, 'a');
    const Row rows[] = {
        {"a good token with a loose mode", good, false, true},
        {"a damaged token", "not a token", false, false},
        {"an empty file", "", false, false},
        {"a token in upper case", QByteArray(64, 'A'), false, false},
        {"a link to a token elsewhere", good, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A folder for each row keeps the token made for one row from being found by the next.
        const QString folder = MakeTempFolder();
        const QString path = folder + QStringLiteral("/service-token");
        if (row.link) {
            // The link's target holds a well-formed token, so the link alone must be what leads to
            // a new one.
            ASSERT_TRUE(WriteFile(folder + QStringLiteral("/elsewhere"), row.content));
            ASSERT_TRUE(QFile::link(folder + QStringLiteral("/elsewhere"), path));
        } else {
            // Mode 0644 lets others read the file, so every plain row starts too open and must end
            // at 0600, kept or replaced.
            ASSERT_TRUE(WriteFile(path, row.content));
            ::chmod(QFile::encodeName(path).constData(), 0644);
        }
        const ServiceToken token(path);
        ASSERT_EQ(token.Token().size(), 64);
        EXPECT_EQ(token.Token() == good, row.kept);
        EXPECT_EQ(ModeOf(path), 0600);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
    }
}

TEST(ConsentStore, AnswersOfTheUserAndTheAdministrators)
{
    const QString folder = MakeTempFolder();
    const QString admin = folder + QStringLiteral("/etc/tervio/service.ini");
    // The list mixes capitals, a double space, a port and two entries that are no origins; the
    // same key under another section must have no effect.
    ASSERT_TRUE(WriteFile(admin, "; for the whole office\n[Other]\nAllowedOrigins = https://wrong.example\n"
                                 "[Service]\nAllowedOrigins = https://Office.Example  https://crm.example:8443 null not-an-origin\n"));
    const QString saved = folder + QStringLiteral("/service-origins");

    // The first administrators' file does not exist, and the store must still go on to read the
    // second.
    ConsentStore store(saved, {folder + QStringLiteral("/missing/service.ini"), admin});
    // The expected list is in sorted order with the host in lower case, and the two invalid
    // entries are gone.
    EXPECT_EQ(store.AdministratorOrigins(), (QStringList{QStringLiteral("https://crm.example:8443"), QStringLiteral("https://office.example")}));
    EXPECT_EQ(store.Standing(QStringLiteral("https://office.example")), OriginStanding::Allowed);
    EXPECT_EQ(store.Standing(QStringLiteral("https://wrong.example")), OriginStanding::Unknown);
    EXPECT_EQ(store.Standing(QString()), OriginStanding::Refused);

    const QString page = QStringLiteral("https://page.example");
    EXPECT_TRUE(store.BeginAsking(page));
    EXPECT_FALSE(store.BeginAsking(page)); // asked once however often the page knocks
    EXPECT_EQ(store.Standing(page), OriginStanding::Asking);
    store.Decide(page, OriginDecision::Refuse);
    EXPECT_EQ(store.Standing(page), OriginStanding::Refused);
    EXPECT_FALSE(store.BeginAsking(page));

    const QString once = QStringLiteral("https://once.example");
    // Decide is called here without BeginAsking, so a decision does not depend on a question
    // having been opened first.
    store.Decide(once, OriginDecision::AllowOnce);
    const QString always = QStringLiteral("https://always.example");
    store.Decide(always, OriginDecision::AllowAlways);
    EXPECT_EQ(store.Standing(once), OriginStanding::Allowed);
    EXPECT_EQ(store.Standing(always), OriginStanding::Allowed);
    EXPECT_EQ(ModeOf(saved), 0600);

    // A new run remembers only what the user allowed always.
    ConsentStore next(saved, {admin});
    EXPECT_EQ(next.SavedOrigins(), QStringList{always});
    EXPECT_EQ(next.Standing(once), OriginStanding::Unknown);
    EXPECT_EQ(next.Standing(page), OriginStanding::Unknown);
    next.RemoveSaved(always);
    EXPECT_EQ(next.Standing(always), OriginStanding::Unknown);
    // A third store on the same file shows that the removal was written out and not only made in
    // memory.
    EXPECT_TRUE(ConsentStore(saved, {}).SavedOrigins().isEmpty());
}

TEST(AuditLog, RecordsWhoDidWhatInPrivateLinesThatCannotBeForged)
{
    const QString path = MakeTempFolder() + QStringLiteral("/service.log");
    AuditLog log(path);
    log.Record(QStringLiteral("https://office.example"), QStringLiteral("capture"), QStringLiteral("ok"));
    // The line break and the tab would give a third line and extra fields if written as they are;
    // the counts below, two lines of four fields, show they were not.
    log.Record(QString(), QStringLiteral("pdf\n2030-01-01T00:00:00Z\tforged"), QStringLiteral("ok"));
    EXPECT_EQ(ModeOf(path), 0600);
    // Trimming drops the final line end, which would otherwise add an empty last element to the
    // split.
    const QList<QByteArray> lines = ReadFile(path).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QList<QByteArray> first = lines[0].split('\t');
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[1], "https://office.example");
    EXPECT_EQ(first[2], "capture");
    EXPECT_EQ(lines[1].split('\t').size(), 4);
    EXPECT_TRUE(lines[1].contains("\tlocal\t"));
}

TEST(ServiceSettings, KeysAndTheirDefaults)
{
    const QString path = MakeTempFolder() + QStringLiteral("/QLTX.ini");
    // One ini object stays in use while the file under it is rewritten, so each read must pick up
    // the new content.
    settings::CIniFile file(path);
    EXPECT_FALSE(ReadServiceSettings(file).enabled);
    EXPECT_EQ(ReadServiceSettings(file).port, 17395);

    struct Row { const char *ini; bool enabled; int port; };
    // Ports 80 and 70000 both fall back to 17395 and the switch values 2 and yes both count as
    // off, while 65535 is still accepted.
    const Row rows[] = {
        {"[QLTX]\nWEBSERVICE=1\nWEBPORT=18000\n", true, 18000},
        {"[QLTX]\nWEBSERVICE=0\nWEBPORT=65535\n", false, 65535},
        {"[QLTX]\nWEBSERVICE=2\nWEBPORT=80\n", false, 17395},
        {"[QLTX]\nWEBSERVICE=yes\nWEBPORT=70000\n", false, 17395},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ini);
        ASSERT_TRUE(WriteFile(path, row.ini));
        const ServiceSettings values = ReadServiceSettings(file);
        EXPECT_EQ(values.enabled, row.enabled);
        EXPECT_EQ(values.port, row.port);
    }
    WriteServiceSettings(file, ServiceSettings{true, 18001});
    EXPECT_EQ(file.ReadInt(QStringLiteral("WEBSERVICE"), 0), 1);
    EXPECT_EQ(file.ReadInt(QStringLiteral("WEBPORT"), 0), 18001);
}

TEST(ServiceSettings, TheServiceStartsOnlyWhenOnAndItsPortIsFree)
{
    settings::CIniFile file(MakeTempFolder() + QStringLiteral("/QLTX.ini"));
    QTcpServer holder;
    // Port 0 lets the system pick a free port, which the holder then keeps occupied.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = holder.serverPort();
    ServiceParts none;

    WriteServiceSettings(file, ServiceSettings{false, taken});
    EXPECT_EQ(StartConfiguredService(file, none), nullptr);
    WriteServiceSettings(file, ServiceSettings{true, taken});
    EXPECT_EQ(StartConfiguredService(file, none), nullptr);
    // Only now is the port free; the settings are the same as in the attempt before, so the port
    // alone decided that one.
    holder.close();
    const auto service = StartConfiguredService(file, none);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->Port(), taken);
    EXPECT_TRUE(service->Listening());
}

TEST(ServiceSettings, WrittenKeysReadBack)
{
    settings::CIniFile file(MakeTempFolder() + QStringLiteral("/QLTX.ini"));
    WriteServiceSettings(file, ServiceSettings{true, 18001});
    EXPECT_EQ(file.ReadInt(QStringLiteral("WEBSERVICE"), 0), 1);
    EXPECT_EQ(file.ReadInt(QStringLiteral("WEBPORT"), 0), 18001);
}
