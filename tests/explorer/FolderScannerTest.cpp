/*
 * Checks the folder listing, first called directly and then through the scanner that works in the
 * background. The direct tests fill a temporary folder and compare names, sizes and times with
 * what was put there. The scanner test starts a second scan right after the first and collects the
 * messages in a Recorder, where each message's wparam tells which scan it belongs to. Those
 * messages arrive through the event loop, so the test has to wait for them.
 */
#include "HostileFolder.h"
#include "common/TestSupport.h"
#include "explorer/FolderScanner.h"
#include "platform/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <utime.h>

namespace {

// Keeps a copy of each message in order of arrival, so the test can look through them after
// delivery.
struct Recorder : platform::MessageTarget
{
    std::vector<platform::Message> messages;
    intptr_t OnMessage(const platform::Message &message) override
    {
        messages.push_back(message);
        return 0;
    }
};

// Keeps the listing's order instead of sorting, so a comparison with the expected names checks the
// order as well.
QStringList Names(const explorer::FolderListing &listing)
{
    QStringList names;
    for (const explorer::FileEntry &file : listing.files)
        names.push_back(file.name);
    return names;
}

TEST(FolderScanner, ListsWhatUsersLeaveWithoutOpeningIt)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("hostile"));
    const QStringList expected = explorertest::MakeHostileFolder(folder);
    // The FIFO has no writer: opening it for reading would block the listing for ever.
    const explorer::FolderListing listing = explorer::ListFolderFiles(folder);
    EXPECT_TRUE(listing.readable);
    EXPECT_EQ(Names(listing), expected) << "folders, links to folders and hidden names are left out";
    for (const explorer::FileEntry &file : listing.files) {
        SCOPED_TRACE(file.name.toStdString());
        EXPECT_GT(file.modifiedMs, 0);
        if (file.name == QStringLiteral("empty.jpg") || file.name == QStringLiteral("pipe.jpg")) {
            // Neither has content to measure; a pipe must not be read to find out.
            EXPECT_EQ(file.size, 0);
        } else if (file.name == QStringLiteral("locked.jpg")) {
            // A file's size can be had without permission to read its content, so the entry has to
            // carry it.
            EXPECT_EQ(file.size, 6);
        }
    }

    // The readable flag tells a folder that could not be listed from one that is merely empty, as
    // both have no files.
    const explorer::FolderListing missing = explorer::ListFolderFiles(folder + QStringLiteral("/gone"));
    EXPECT_FALSE(missing.readable);
    EXPECT_TRUE(missing.files.isEmpty());
}

TEST(FolderScanner, KeepsTheLastWriteTimeToTheMillisecond)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("times"));
    const QString path = folder + QStringLiteral("/a.jpg");
    ASSERT_TRUE(testsupport::WriteFile(path, "x"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The odd 123 ms matter: a listing that kept whole seconds would return a value ending in 000.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    const explorer::FolderListing listing = explorer::ListFolderFiles(folder);
    ASSERT_EQ(listing.files.size(), 1);
    EXPECT_EQ(listing.files.front().modifiedMs, 1'700'000'000'123);
}

TEST(FolderScanner, OnlyTheLatestScanReports)
{
    const QString first = testsupport::MakeTempFolder(QStringLiteral("scanA"));
    const QString second = testsupport::MakeTempFolder(QStringLiteral("scanB"));
    // Gives the first scan enough work that it may still be running when the second one starts.
    for (int i = 0; i < 300; ++i)
        testsupport::WriteFile(first + QStringLiteral("/%1.jpg").arg(i), "a");
    testsupport::WriteFile(second + QStringLiteral("/b.jpg"), "b");

    // Declared outside the block so that it outlives the scanner, which sends its messages here.
    Recorder recorder;
    {
        explorer::FolderScanner scanner(recorder.Handle());
        const uint64_t superseded = scanner.StartScan(first);
        const uint64_t latest = scanner.StartScan(second);
        // Starting a scan outdates the earlier id at once, whether or not that scan has finished.
        EXPECT_FALSE(scanner.IsCurrent(superseded));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (const auto &m : recorder.messages)
                if (uint64_t(m.wparam) == latest)
                    return true;
            return false;
        }));
        // Lets a late message from the first scan arrive as well, so the loop below sees it too.
        QCoreApplication::processEvents();
        for (const platform::Message &m : recorder.messages) {
            EXPECT_EQ(m.id, msg::kFolderListed);
            // A message from the outdated scan may be among them. It is told apart by its id, and
            // its listing is left unread.
            if (scanner.IsCurrent(uint64_t(m.wparam))) {
                EXPECT_EQ(Names(explorer::FolderScanner::ListingOf(m)), QStringList{QStringLiteral("b.jpg")});
            }
        }
        scanner.StartScan(first); // may still be running when the scanner goes: joined
    }
}

} // namespace
