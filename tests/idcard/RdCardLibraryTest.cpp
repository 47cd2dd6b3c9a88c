// libRdCard.so on its own: the commands over a feed folder, as any host would call them.
#include "IdCardTestSupport.h"
#include "RdCard.h"
#include "common/TestSupport.h"
#include "platform/RuntimeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace idcardtest;

namespace {

// Loads the library at run time and calls it through its one entry point, as a host does. Each
// test gets its own feed folder, where cards are laid, and its own output folder, where a read
// leaves its files.
class RdCardLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.LoadPath(BinPath(QStringLiteral("libRdCard.so"))));
        ASSERT_TRUE(m_library.Bind(m_command, "UCommand1"));
        m_feed = testsupport::MakeTempFolder(QStringLiteral("feed"));
        m_out = testsupport::MakeTempFolder(QStringLiteral("out"));
        // Set last, once the feed folder exists. The object lives as long as the fixture and
        // restores the variable when the test is over, which also covers tests that change the
        // variable themselves.
        m_env = std::make_unique<FeedEnvironment>(m_feed);
    }

    // For opening and finding, the fourth argument carries the second fixed value. The arguments
    // are copies on the stack, so nothing the library writes into them reaches the next call.
    int32_t Command(uint8_t command, int32_t fixed1 = RDCARD_DEFAULT_FIXED1, int32_t fixed2 = RDCARD_DEFAULT_FIXED2)
    {
        int32_t port = 0;
        return m_command(&command, &port, &fixed1, &fixed2);
    }
    // For reading, the fourth argument is the path prefix of the output files, so only the first
    // fixed value can be passed and checked.
    int32_t Read(const QString &prefix, int32_t fixed1 = RDCARD_DEFAULT_FIXED1)
    {
        uint8_t command = RDCARD_CMD_READ;
        int32_t port = 0;
        // The library takes a plain void pointer, so it gets a writable copy that lives until the
        // call is over.
        QByteArray bytes = QFile::encodeName(prefix);
        return m_command(&command, &port, &fixed1, bytes.data());
    }
    // A card folder in the feed with a text block naming the holder.
    void LayCard(const QString &card, const QString &name, bool withPhoto = true)
    {
        const QString dir = m_feed + QLatin1Char('/') + card + QLatin1Char('/');
        // Name replaces just the characters it is given: 甲 written over 张三 leaves 甲三 in the block.
        // The tests compare with a block built in the same way, so both sides agree.
        ASSERT_TRUE(testsupport::WriteFile(dir + QStringLiteral("wz.txt"), TypicalCard().Name(name).Bytes()));
        if (withPhoto) {
            ASSERT_TRUE(testsupport::WriteFile(dir + QStringLiteral("zp.bmp"), SolidBmp32(4, 3, 10, 20, 30)));
        }
        ASSERT_TRUE(testsupport::WriteFile(dir + QStringLiteral("pic.wlt"), QByteArray("wlt")));
    }
    QString Prefix() const { return m_out + QStringLiteral("/idcard"); }

    platform::RuntimeLibrary m_library;
    int32_t (*m_command)(uint8_t *, int32_t *, int32_t *, void *) = nullptr;
    QString m_feed, m_out;
    std::unique_ptr<FeedEnvironment> m_env;
};

} // namespace

TEST_F(RdCardLibrary, RefusesBadCallsAndForeignFixedValues)
{
    // A card lies ready throughout, so that the end of the test can show that no refused call took
    // it.
    LayCard(QStringLiteral("c1"), QStringLiteral("甲"));
    uint8_t command = RDCARD_CMD_OPEN;
    int32_t zero = 0, fixed1 = RDCARD_DEFAULT_FIXED1, fixed2 = RDCARD_DEFAULT_FIXED2;
    // With a null pointer, any result but success will do; the test does not settle which error it
    // is.
    EXPECT_NE(m_command(nullptr, &zero, &fixed1, &fixed2), RDCARD_OK);
    EXPECT_NE(m_command(&command, nullptr, &fixed1, &fixed2), RDCARD_OK);
    EXPECT_NE(m_command(&command, &zero, nullptr, &fixed2), RDCARD_OK);
    EXPECT_NE(m_command(&command, &zero, &fixed1, nullptr), RDCARD_OK);
    // The fixed values are right here, so the error can only come from the unknown command.
    EXPECT_EQ(Command(0x42), RDCARD_ERR_PARAMETER);

    // The good call comes first in each round, to show that the refusals after it are due to the
    // changed values alone. The last one swaps the two values, which must not pass either.
    for (uint8_t c : {uint8_t(RDCARD_CMD_OPEN), uint8_t(RDCARD_CMD_FIND)}) {
        SCOPED_TRACE(int(c));
        EXPECT_EQ(Command(c), RDCARD_OK);
        EXPECT_EQ(Command(c, RDCARD_DEFAULT_FIXED1 + 1), RDCARD_ERR_FIXED_VALUE);
        EXPECT_EQ(Command(c, RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2 + 1), RDCARD_ERR_FIXED_VALUE);
        EXPECT_EQ(Command(c, RDCARD_DEFAULT_FIXED2, RDCARD_DEFAULT_FIXED1), RDCARD_ERR_FIXED_VALUE);
    }
    EXPECT_EQ(Read(Prefix(), RDCARD_DEFAULT_FIXED1 + 1), RDCARD_ERR_FIXED_VALUE);
    // Nothing was read: the card is still there and nothing was written.
    EXPECT_EQ(VisibleEntries(m_feed), QStringList {QStringLiteral("c1")});
    EXPECT_TRUE(VisibleEntries(m_out).isEmpty());
}

TEST_F(RdCardLibrary, ReaderIsReadyWhenTheFeedFolderExists)
{
    const QString file = m_feed + QStringLiteral("/plain-file");
    ASSERT_TRUE(testsupport::WriteFile(file, "x"));
    struct Row
    {
        const char *what;
        // No value means the variable is unset, which differs from a variable set to an empty
        // text.
        std::optional<QString> feed;
        int32_t result;
    };
    const Row rows[] = {
        {"existing folder", m_feed, RDCARD_OK},
        {"missing folder", m_feed + QStringLiteral("/missing"), RDCARD_ERR_NO_READER},
        {"a file", file, RDCARD_ERR_NO_READER},
        {"empty", QString(), RDCARD_ERR_NO_READER},
        {"unset", std::nullopt, RDCARD_ERR_NO_READER},
    };
    // The variable is read again at each command: the library stays loaded while the feed changes
    // from row to row.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.feed)
            qputenv(RDCARD_FEED_ENV, QFile::encodeName(*row.feed));
        else
            qunsetenv(RDCARD_FEED_ENV);
        EXPECT_EQ(Command(RDCARD_CMD_OPEN), row.result);
        if (row.result != RDCARD_OK) {
            // Finding a card without a reader reports the missing reader, not a missing card.
            EXPECT_EQ(Command(RDCARD_CMD_FIND), RDCARD_ERR_NO_READER);
        }
    }
}

TEST_F(RdCardLibrary, WhatCountsAsACard)
{
    // Lies outside every feed, so the links below lead to a real card that a read must neither
    // accept nor remove.
    const QString outside = testsupport::MakeTempFolder(QStringLiteral("outside"));
    ASSERT_TRUE(testsupport::WriteFile(outside + "/real/wz.txt", TypicalCard().Bytes()));
    ASSERT_TRUE(testsupport::WriteFile(outside + "/real/zp.bmp", SolidBmp32(2, 2, 0, 0, 0)));
    struct Row
    {
        const char *what;
        std::function<void(const QString &feed)> lay;
        bool isCard;
    };
    const QByteArray text = TypicalCard().Bytes();
    // A card is a visible text block that is a regular file of sensible size, in a real subfolder
    // or directly in the feed, with or without a prefix to its name. A link spoils it even when it
    // is just the photo beside a good text block.
    const Row rows[] = {
        {"empty feed", [](const QString &) {}, false},
        {"subfolder with a text block", [&](const QString &f) { testsupport::WriteFile(f + "/c/wz.txt", text); }, true},
        {"set of files with a prefix", [&](const QString &f) { testsupport::WriteFile(f + "/abcwz.txt", text); }, true},
        {"text block alone", [&](const QString &f) { testsupport::WriteFile(f + "/wz.txt", text); }, true},
        {"hidden subfolder", [&](const QString &f) { testsupport::WriteFile(f + "/.c/wz.txt", text); }, false},
        {"hidden file set", [&](const QString &f) { testsupport::WriteFile(f + "/.xwz.txt", text); }, false},
        {"subfolder without a text block",
            [&](const QString &f) { testsupport::WriteFile(f + "/c/zp.bmp", SolidBmp32(2, 2, 0, 0, 0)); }, false},
        {"photo alone", [&](const QString &f) { testsupport::WriteFile(f + "/zp.bmp", "BM"); }, false},
        {"linked card folder", [&](const QString &f) { QFile::link(outside + "/real", f + "/c"); }, false},
        {"linked text block",
            [&](const QString &f) {
                // Neither a link nor a pipe creates its parent folder.
                QDir().mkpath(f + "/c");
                QFile::link(outside + "/real/wz.txt", f + "/c/wz.txt");
            },
            false},
        {"linked photo beside a real text block",
            [&](const QString &f) {
                testsupport::WriteFile(f + "/c/wz.txt", text);
                QFile::link(outside + "/real/zp.bmp", f + "/c/zp.bmp");
            },
            false},
        {"oversized text block",
            [&](const QString &f) { testsupport::WriteFile(f + "/c/wz.txt", QByteArray(65 * 1024, ' ')); }, false},
        {"pipe as text block",
            [&](const QString &f) {
                // Opening a pipe to read normally waits for a writer, and there is none here. The
                // kind of file must therefore be found out without a blocking open, or the test
                // would hang.
                QDir().mkpath(f + "/c");
                ::mkfifo(QFile::encodeName(f + "/c/wz.txt").constData(), 0600);
            },
            false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder for each row, so that a card from one row cannot be found in the next.
        const QString feed = testsupport::MakeTempFolder(QStringLiteral("kinds"));
        qputenv(RDCARD_FEED_ENV, QFile::encodeName(feed));
        row.lay(feed);
        // Taken before both commands, with hidden and special entries, so a renamed or removed
        // entry of any kind shows up.
        const QStringList before
            = QDir(feed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        // Finding and reading must agree on what a card is. Finding comes first because a
        // successful read takes the card off the feed.
        EXPECT_EQ(Command(RDCARD_CMD_FIND), row.isCard ? RDCARD_OK : RDCARD_ERR_NO_CARD);
        EXPECT_EQ(Read(Prefix()), row.isCard ? RDCARD_OK : RDCARD_ERR_NO_CARD);
        if (!row.isCard) {
            // What is not a card is never touched.
            EXPECT_EQ(
                QDir(feed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System), before);
        }
        // The rows share one output prefix, so the files of a successful read are cleared away
        // before the next.
        for (const char *name : {"wz.txt", "zp.bmp", "pic.wlt", "wx.txt"})
            QFile::remove(Prefix() + QLatin1String(name));
    }
    // The card the links pointed at is still where it was.
    EXPECT_TRUE(QFileInfo::exists(outside + "/real/wz.txt"));
}

TEST_F(RdCardLibrary, ReadWritesPrivateFilesAndTakesTheCardOff)
{
    // Laid in the reverse of name order, so the order of creation cannot pass for the order of
    // names.
    LayCard(QStringLiteral("b-card"), QStringLiteral("乙"));
    LayCard(QStringLiteral("a-card"), QStringLiteral("甲"));
    ASSERT_EQ(Command(RDCARD_CMD_FIND), RDCARD_OK);
    ASSERT_EQ(Read(Prefix()), RDCARD_OK);
    // Cards are taken in name order.
    EXPECT_EQ(testsupport::ReadFile(Prefix() + "wz.txt"), TypicalCard().Name(QStringLiteral("甲")).Bytes());
    EXPECT_EQ(testsupport::ReadFile(Prefix() + "zp.bmp"), SolidBmp32(4, 3, 10, 20, 30));
    EXPECT_EQ(testsupport::ReadFile(Prefix() + "pic.wlt"), QByteArray("wlt"));
    // The card has three files, but a read leaves four: wx.txt is not in the feed and is written
    // by the library itself.
    for (const char *name : {"wz.txt", "zp.bmp", "pic.wlt", "wx.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileMode(Prefix() + QLatin1String(name)), 0600);
    }
    EXPECT_EQ(VisibleEntries(m_feed), QStringList {QStringLiteral("b-card")});
    // No temporary or claim files are left anywhere.
    EXPECT_EQ(QDir(m_feed).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("b-card")});
    // Four with hidden entries counted, so no temporary file remains beside the results.
    EXPECT_EQ(QDir(m_out).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);

    // The second read uses the same prefix and must replace the first holder's files.
    ASSERT_EQ(Read(Prefix()), RDCARD_OK);
    EXPECT_EQ(testsupport::ReadFile(Prefix() + "wz.txt"), TypicalCard().Name(QStringLiteral("乙")).Bytes());
    EXPECT_TRUE(VisibleEntries(m_feed).isEmpty());
    // With the feed empty, the reader is still there and just the card is missing.
    EXPECT_EQ(Command(RDCARD_CMD_FIND), RDCARD_ERR_NO_CARD);
    EXPECT_EQ(Read(Prefix()), RDCARD_ERR_NO_CARD);
}

TEST_F(RdCardLibrary, ReadOfACardWithoutPhotoLeavesNoPhotoFile)
{
    // Left over from an earlier read under the same prefix. If it stayed, the new holder's text
    // would stand beside another person's photo.
    ASSERT_TRUE(testsupport::WriteFile(Prefix() + "zp.bmp", "stale photo of someone else"));
    // A card without a folder of its own, as a file with the prefix x, and with no photo.
    ASSERT_TRUE(testsupport::WriteFile(m_feed + "/xwz.txt", TypicalCard().Bytes()));
    ASSERT_EQ(Read(Prefix()), RDCARD_OK);
    EXPECT_FALSE(QFileInfo::exists(Prefix() + "zp.bmp"));
    EXPECT_EQ(testsupport::ReadFile(Prefix() + "wz.txt"), TypicalCard().Bytes());
    EXPECT_TRUE(QFileInfo::exists(Prefix() + "wx.txt"));
    // A missing photo does not count as a failure: the card is taken off the feed as usual.
    EXPECT_TRUE(VisibleEntries(m_feed).isEmpty());
}

TEST_F(RdCardLibrary, LinksAtTheOutputNamesAreReplacedNotFollowed)
{
    const QString victim = testsupport::MakeTempFolder(QStringLiteral("victim")) + QStringLiteral("/keep.txt");
    ASSERT_TRUE(testsupport::WriteFile(victim, "precious"));
    // The link stands exactly where the read will write its text file. Opening that name for
    // writing would follow the link and overwrite the file behind it.
    ASSERT_TRUE(QFile::link(victim, Prefix() + "wz.txt"));
    LayCard(QStringLiteral("c"), QStringLiteral("丙"));
    ASSERT_EQ(Read(Prefix()), RDCARD_OK);
    EXPECT_EQ(testsupport::ReadFile(victim), QByteArray("precious"));
    // The name must now be a file of its own. The old contents behind the link are checked as
    // well, since either check alone could pass with the other failing.
    EXPECT_FALSE(QFileInfo(Prefix() + "wz.txt").isSymLink());
    EXPECT_EQ(testsupport::ReadFile(Prefix() + "wz.txt"), TypicalCard().Name(QStringLiteral("丙")).Bytes());
}

TEST_F(RdCardLibrary, BadPrefixesAndFailedWritesKeepTheCard)
{
    // One card serves all the rows, so a row that lost or changed it would also break the rows
    // after it.
    LayCard(QStringLiteral("c"), QStringLiteral("丁"));
    // A folder where the photo should go makes the write fail after the text file.
    QDir().mkpath(m_out + QStringLiteral("/blockedzp.bmp"));
    // Linux limits a path to 4096 bytes, so this prefix cannot name a file.
    const QString longPrefix = m_out + QLatin1Char('/') + QString(5000, u'x');
    const std::pair<const char *, QString> rows[] = {
        {"relative prefix", QStringLiteral("idcard")},
        {"empty prefix", QString()},
        {"prefix in a missing folder", m_out + QStringLiteral("/missing/idcard")},
        {"prefix too long", longPrefix},
        {"write fails", m_out + QStringLiteral("/blocked")},
    };
    for (const auto &[what, prefix] : rows) {
        SCOPED_TRACE(what);
        EXPECT_NE(Read(prefix), RDCARD_OK);
        // After each failure the card must be back under its own name with its three files, so
        // that the holder need not lay it again.
        EXPECT_EQ(VisibleEntries(m_feed), QStringList {QStringLiteral("c")});
        EXPECT_EQ(VisibleEntries(m_feed + QStringLiteral("/c")),
            (QStringList {QStringLiteral("pic.wlt"), QStringLiteral("wz.txt"), QStringLiteral("zp.bmp")}));
        // Counts hidden entries too, so a claim on the card that was not given back would be seen.
        EXPECT_EQ(QDir(m_feed).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }
    // Nothing of the failed write is left beside the blocking folder.
    EXPECT_EQ(VisibleEntries(m_out), QStringList {QStringLiteral("blockedzp.bmp")});
    // The kept card is still usable: the same card reads well once the prefix is good.
    EXPECT_EQ(Read(Prefix()), RDCARD_OK);
}
