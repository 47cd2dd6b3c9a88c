// The feed folder of the stand-in reader library, driven directly: what a claim leaves
// when the card's place changes under it, what a crash left, and a card that cannot be read.
#include "CardFeed.h"
#include "IdCardTestSupport.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace idcardtest;

namespace {

QStringList AllEntries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

struct Feed
{
    QString folder = testsupport::MakeTempFolder(QStringLiteral("cardfeed"));
    CardFeed feed {QFile::encodeName(folder).toStdString()};

    void LayCard(const QString &card, const QString &name) const
    {
        const QString dir = folder + QLatin1Char('/') + card + QLatin1Char('/');
        ASSERT_TRUE(testsupport::WriteFile(dir + QStringLiteral("wz.txt"), TypicalCard().Name(name).Bytes()));
        ASSERT_TRUE(testsupport::WriteFile(dir + QStringLiteral("zp.bmp"), SolidBmp32(4, 3, 10, 20, 30)));
    }
    QByteArray TextOf(const QString &card) const
    {
        return testsupport::ReadFile(folder + QLatin1Char('/') + card + QStringLiteral("/wz.txt"));
    }
};

// However the card's place changes while it is claimed, putting it back ends with one
// card on the feed and no hidden copy of the holder's files.
TEST(CardFeed, AClaimThatRacesWithAChangeOfTheCardsPlaceLeavesOneCardAndNoHiddenCopy)
{
    struct Row
    {
        const char *name;
        std::function<void(const Feed &)> change; // done while the card is claimed
        QStringList expected;                   // the feed afterwards
        const char *holder;                     // whose text the card has
    };
    const Row rows[] = {
        {"nothing changes", [](const Feed &) {}, {QStringLiteral("a")}, "甲"},
        {"the card is laid down again", [](const Feed &f) { f.LayCard(QStringLiteral("a"), QStringLiteral("甲")); },
         {QStringLiteral("a")}, "甲"},
        {"its folder is removed", [](const Feed &f) { QDir(f.folder + QStringLiteral("/a")).removeRecursively(); },
         {QStringLiteral("a")}, "甲"},
        {"another card is laid at its place", [](const Feed &f) { f.LayCard(QStringLiteral("a"), QStringLiteral("乙")); },
         {QStringLiteral("a")}, nullptr},
        {"its folder is replaced by a file",
         [](const Feed &f) {
             QDir(f.folder + QStringLiteral("/a")).removeRecursively();
             testsupport::WriteFile(f.folder + QStringLiteral("/a"), "x");
         },
         {QStringLiteral("a")}, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Feed f;
        f.LayCard(QStringLiteral("a"), QStringLiteral("甲"));
        CardFeed::Contents contents;
        ASSERT_EQ(f.feed.Claim(contents), CardFeed::ClaimResult::Claimed);
        row.change(f);
        f.feed.Restore();
        QStringList entries = AllEntries(f.folder);
        if (!row.holder) {
            // Its place cannot take it: it is back on the feed as a card of its own,
            // beside what lies there now.
            ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(entries[0], QStringLiteral("a"));
            EXPECT_TRUE(entries[1].startsWith(QStringLiteral("returned-"))) << entries[1].toStdString();
            EXPECT_EQ(f.TextOf(entries[1]), TypicalCard().Name(QStringLiteral("甲")).Bytes());
            EXPECT_EQ(AllEntries(f.folder + QLatin1Char('/') + entries[1]),
                      (QStringList {QStringLiteral("wz.txt"), QStringLiteral("zp.bmp")}));
            continue;
        }
        EXPECT_EQ(entries, row.expected) << entries.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(f.TextOf(QStringLiteral("a")), TypicalCard().Name(QString::fromUtf8(row.holder)).Bytes());
    }
}

// Claim folders a crash left (older than a read takes) go back on the feed when the
// reader is opened; a fresh one, perhaps another reader's, is left alone.
TEST(CardFeed, ClaimsACrashLeftArePutBack)
{
    Feed f;
    f.LayCard(QStringLiteral("a"), QStringLiteral("甲"));
    f.LayCard(QStringLiteral("b"), QStringLiteral("乙"));
    CardFeed::Contents contents;
    ASSERT_EQ(f.feed.Claim(contents), CardFeed::ClaimResult::Claimed);
    // The process ends here: the claim is never released nor restored.
    CardFeed second {QFile::encodeName(f.folder).toStdString()};
    second.RecoverClaims();
    EXPECT_EQ(AllEntries(f.folder).size(), 3) << "a fresh claim is left alone (beside a's empty folder)";

    second.RecoverClaims(0);
    EXPECT_EQ(AllEntries(f.folder), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f.TextOf(QStringLiteral("a")), TypicalCard().Name(QStringLiteral("甲")).Bytes());

    // One without its note (an older claim) becomes a card of its own.
    const QString old = f.folder + QStringLiteral("/.claim-q1w2e3");
    ASSERT_TRUE(testsupport::WriteFile(old + QStringLiteral("/wz.txt"), TypicalCard().Name(QStringLiteral("丙")).Bytes()));
    second.RecoverClaims(0);
    EXPECT_EQ(AllEntries(f.folder), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("returned-q1w2e3")}));
}

// Runs work with the rights of an ordinary user, for whom a file of mode 000 cannot be
// read (root reads anything): in a child that gives up root's rights after the folder
// has been handed to that user. True when work ran and returned true.
bool AsOrdinaryUser(const QString &folder, const std::function<bool()> &work)
{
    if (::geteuid() != 0)
        return work();
    constexpr uid_t kNobody = 65534;
    const QStringList all = [&] {
        QStringList paths {folder};
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            paths << folder + QLatin1Char('/') + name;
        for (const QString &sub : QStringList(paths))
            for (const QString &name : QDir(sub).entryList(QDir::Files | QDir::Hidden))
                paths << sub + QLatin1Char('/') + name;
        return paths;
    }();
    for (const QString &path : all)
        if (::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
            return false;
    for (QDir above = QFileInfo(folder).dir(); above.path().startsWith(testsupport::SandboxRoot()); above.cdUp()) {
        QFile::setPermissions(above.path(), QFile::permissions(above.path()) | QFileDevice::ExeOther);
        if (above.path() == testsupport::SandboxRoot())
            break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A first card that cannot be read is set aside once, kept whole, and the card behind
// it is read at the next claim; it never comes round again.
TEST(CardFeed, ACardThatCannotBeReadIsSetAsideOnceAndTheNextIsRead)
{
    Feed f;
    f.LayCard(QStringLiteral("a"), QStringLiteral("甲"));
    f.LayCard(QStringLiteral("b"), QStringLiteral("乙"));
    ASSERT_TRUE(QFile::setPermissions(f.folder + QStringLiteral("/a/wz.txt"), QFileDevice::Permissions()));
    const QByteArray second = TypicalCard().Name(QStringLiteral("乙")).Bytes();
    ASSERT_TRUE(AsOrdinaryUser(f.folder, [&] {
        CardFeed feed {QFile::encodeName(f.folder).toStdString()};
        CardFeed::Contents contents;
        if (feed.Claim(contents) != CardFeed::ClaimResult::Unreadable)
            return false;
        if (feed.Claim(contents) != CardFeed::ClaimResult::Claimed
            || QByteArray(reinterpret_cast<const char *>(contents.data[0].data()), qsizetype(contents.data[0].size())) != second)
            return false;
        feed.Release();
        return feed.Claim(contents) == CardFeed::ClaimResult::NoCard;
    }));
    const QStringList entries = AllEntries(f.folder);
    ASSERT_EQ(entries.size(), 1) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(entries.front().startsWith(QStringLiteral(".set-aside-")));
    const QStringList kept = AllEntries(f.folder + QLatin1Char('/') + entries.front());
    EXPECT_TRUE(kept.contains(QStringLiteral("wz.txt")) && kept.contains(QStringLiteral("zp.bmp")))
        << kept.join(QLatin1Char(' ')).toStdString();
}

} // namespace
