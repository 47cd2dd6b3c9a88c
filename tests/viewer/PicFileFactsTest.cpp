#include "viewer/PicFileFacts.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(PicFileFacts, SizeInMegabytesWithTwoDecimals)
{
    const struct
    {
        int64_t bytes;
        const char *text;
    } rows[] = {
        {0, "0.00MB"},
        {5000, "0.00MB"},
        {5243, "0.01MB"},
        {1572864, "1.50MB"},
        {1048576 * 1000 - 1, "1000.00MB"},
        // Past four gigabytes a recording still shows its real size.
        {int64_t(5) << 30, "5120.00MB"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(picfile::FileSizeText(row.bytes), QString::fromLatin1(row.text));
    }
}

TEST(PicFileFacts, TimesInLocalTimeWithoutLeadingZeros)
{
    const struct
    {
        QDateTime time;
        const char *text;
    } rows[] = {
        {QDateTime(QDate(2013, 5, 7), QTime(9, 3, 5)), "2013-5-7 9:3:5"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "2026-12-31 23:59:59"},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)), "2000-1-1 0:0:0"},
        {QDateTime(), ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(picfile::FileTimeText(row.time), QString::fromLatin1(row.text));
    }
    // A time given in UTC is shown in local time.
    const QDateTime local(QDate(2013, 5, 7), QTime(9, 3, 5));
    EXPECT_EQ(picfile::FileTimeText(local.toUTC()), QStringLiteral("2013-5-7 9:3:5"));
}

TEST(PicFileFacts, FileTextsComeFromTheFileSystemWithoutOpeningTheFile)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("facts"));
    const QString file = folder + QStringLiteral("/scan 1.jpg");
    ASSERT_TRUE(testsupport::WriteFile(file, QByteArray(1572864, 'x')));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime modified(QDate(2013, 5, 7), QTime(9, 3, 5));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2014, 6, 8), QTime(10, 4, 6)), QFileDevice::FileAccessTime));
    f.close();

    const picfile::FileTexts texts = picfile::ReadFileTexts(file);
    EXPECT_EQ(texts.name, QStringLiteral("scan 1.jpg"));
    EXPECT_EQ(texts.size, QStringLiteral("1.50MB"));
    EXPECT_EQ(texts.modified, QStringLiteral("2013-5-7 9:3:5"));
    EXPECT_EQ(texts.accessed, QStringLiteral("2014-6-8 10:4:6"));
    // The type by the file name, as the desktop names it, in the interface's language.
    EXPECT_EQ(texts.typeName, QStringLiteral("JPEG 图像"));
    {
        testsupport::EnglishInterface english;
        ASSERT_TRUE(english.Installed());
        EXPECT_EQ(picfile::ReadFileTexts(file).typeName, QStringLiteral("JPEG image"));
    }
    EXPECT_EQ(picfile::ReadFileTexts(file).typeName, QStringLiteral("JPEG 图像"));
    // The creation time where the file system keeps one.
    if (!texts.created.isEmpty()) {
        EXPECT_TRUE(QDateTime::fromString(texts.created, QStringLiteral("yyyy-M-d H:m:s")).isValid())
            << texts.created.toStdString();
    }

    // A FIFO is only looked at: reading it would wait for a writer that never comes.
    const QString fifo = folder + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const picfile::FileTexts pipe = picfile::ReadFileTexts(fifo);
    EXPECT_EQ(pipe.name, QStringLiteral("pipe.jpg"));
    EXPECT_EQ(pipe.size, QStringLiteral("0.00MB"));
    EXPECT_EQ(pipe.typeName, QMimeDatabase().mimeTypeForName(QStringLiteral("inode/fifo")).comment());
    EXPECT_FALSE(pipe.modified.isEmpty());

    // A folder is a folder, whatever its name, and has no size of its own.
    const QString dir = folder + QStringLiteral("/album.png");
    ASSERT_TRUE(QDir().mkdir(dir));
    const picfile::FileTexts album = picfile::ReadFileTexts(dir);
    EXPECT_EQ(album.typeName, QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment());
    EXPECT_EQ(album.size, QStringLiteral("0.00MB"));

    // A link that leads nowhere shows itself; a path that is gone shows only its name.
    const QString dangling = folder + QStringLiteral("/gone.png");
    ASSERT_EQ(::symlink("nowhere.png", QFile::encodeName(dangling).constData()), 0);
    const picfile::FileTexts link = picfile::ReadFileTexts(dangling);
    EXPECT_EQ(link.name, QStringLiteral("gone.png"));
    EXPECT_EQ(link.typeName, QMimeDatabase().mimeTypeForName(QStringLiteral("inode/symlink")).comment());
    EXPECT_FALSE(link.modified.isEmpty());
    const picfile::FileTexts absent = picfile::ReadFileTexts(folder + QStringLiteral("/absent.jpg"));
    EXPECT_EQ(absent.name, QStringLiteral("absent.jpg"));
    EXPECT_TRUE(absent.size.isEmpty());
    EXPECT_TRUE(absent.modified.isEmpty());
    EXPECT_TRUE(absent.typeName.isEmpty());
}
