// What a saved picture asks of the disk. The program's calls to the system's flushes
// and renames are watched here (so this is a program of its own): the picture's content
// is flushed before it takes its name, and its folder after, so that after a power cut
// the name is there and holds the whole picture.

#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_lock;
bool g_watching = false;
std::vector<std::string> g_events; // "data", "dir:<path>", "name:<path>"

std::string PathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

void Record(const std::string &event)
{
    std::lock_guard lock(g_lock);
    if (g_watching)
        g_events.push_back(event);
}

void RecordSync(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0)
        Record(S_ISDIR(info.st_mode) ? "dir:" + PathOf(fd) : std::string("data"));
}

std::string Absolute(int dirfd, const char *path)
{
    if (path[0] == '/' || dirfd == AT_FDCWD)
        return path;
    return PathOf(dirfd) + "/" + path;
}

} // namespace

// Everything is passed on to the system unchanged.
extern "C" int fsync(int fd)
{
    RecordSync(fd);
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    RecordSync(fd);
    return int(::syscall(SYS_fdatasync, fd));
}

extern "C" int rename(const char *from, const char *to)
{
    Record("name:" + std::string(to));
    return int(::syscall(SYS_rename, from, to));
}

extern "C" int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    Record("name:" + Absolute(toDir, to));
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

extern "C" int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    const int result = int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
    if (result == 0)
        Record("name:" + Absolute(toDir, to));
    return result;
}

namespace {

TEST(PictureSave, ThePictureIsOnTheDiskBeforeItsNameAndItsNameAfter)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("save-sync"));
    imagekit::Picture picture(64, 48, 24);
    for (const auto &[name, type] : {std::pair{"photo.jpg", core::ImageType::Jpeg}, std::pair{"photo.png", core::ImageType::Png}}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        const std::string target = QFile::encodeName(path).toStdString();
        {
            std::lock_guard lock(g_lock);
            g_events.clear();
            g_watching = true;
        }
        const bool saved = picture.Save(path, type);
        std::vector<std::string> events;
        {
            std::lock_guard lock(g_lock);
            g_watching = false;
            events = g_events;
        }
        ASSERT_TRUE(saved);
        // The last naming of the target, the last flush of content before it, and a
        // flush of its folder after it.
        int named = -1;
        for (int i = 0; i < int(events.size()); ++i)
            if (events[size_t(i)] == "name:" + target)
                named = i;
        ASSERT_GE(named, 0) << "the picture takes its name by a rename or link";
        bool dataBefore = false;
        for (int i = 0; i < named; ++i)
            dataBefore = dataBefore || events[size_t(i)] == "data";
        EXPECT_TRUE(dataBefore) << "the content is on the disk before the name";
        bool folderAfter = false;
        for (int i = named + 1; i < int(events.size()); ++i)
            folderAfter = folderAfter || events[size_t(i)] == "dir:" + QFile::encodeName(folder).toStdString();
        EXPECT_TRUE(folderAfter) << "the folder is flushed after the name";
    }
}

} // namespace
