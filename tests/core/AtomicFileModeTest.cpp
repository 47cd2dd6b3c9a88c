// The permissions an atomically written file has from the moment it exists. The
// program's calls to open() are watched here: a temporary file created wider than asked
// could be opened by another user before its permissions are narrowed, and read through
// that descriptor once it is written.

#include "core/AtomicFile.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// What the watched open() saw: the permissions of every temporary file it created,
// or'ed together, while watching.
std::atomic<bool> g_watching {false};
std::atomic<unsigned> g_createdModes {0};
std::atomic<int> g_created {0};

bool IsTemporary(const char *path)
{
    const size_t length = std::strlen(path);
    return length > 5 && std::strcmp(path + length - 5, ".part") == 0;
}

int WatchedOpen(const char *path, int flags, mode_t mode)
{
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
    if (fd >= 0 && (flags & O_CREAT) && g_watching.load() && IsTemporary(path)) {
        struct stat info
        {
        };
        if (::fstat(fd, &info) == 0) {
            g_createdModes.fetch_or(info.st_mode & 07777);
            g_created.fetch_add(1);
        }
    }
    return fd;
}

} // namespace

// The program's own open() calls come here (the executable's definition is the one the
// linker binds them to); everything is passed on to the system unchanged.
extern "C" int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    return WatchedOpen(path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    return WatchedOpen(path, flags, mode);
}

namespace {

TEST(AtomicFileMode, TheTemporaryFileIsNeverWiderThanAsked)
{
    const std::string folder = testsupport::MakeTempFolder(QStringLiteral("atomic-mode")).toStdString();
    struct Row
    {
        mode_t umask;
        int mode;        // asked for; -1 for a new file's usual permissions
        unsigned widest; // the most the file may ever have
        unsigned final;  // what the written file has
    };
    const std::vector<Row> rows = {
        {022, 0600, 0600, 0600},  // a card picture under the usual umask
        {0, 0600, 0600, 0600},    // no umask to hide a wide creation
        {077, 0640, 0640, 0640},  // the umask narrows the creation; the asked mode stands
        {0, 0400, 0400, 0400},
        {022, -1, 0644, 0644},
        {077, -1, 0600, 0600},
    };
    const mode_t saved = ::umask(022);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << row.umask << ", mode " << row.mode);
        ::umask(row.umask);
        const std::string target = folder + "/card.jpg";
        ::unlink(target.c_str());
        g_createdModes = 0;
        g_created = 0;
        g_watching = true;
        core::AtomicFile file;
        std::string error;
        const bool created = file.Create(target, error, row.mode);
        g_watching = false;
        ASSERT_TRUE(created) << error;
        EXPECT_EQ(g_created.load(), 1) << "the temporary file is created through open()";
        EXPECT_EQ(g_createdModes.load() & ~row.widest, 0u) << "created with " << std::oct << g_createdModes.load();

        // And while the picture is being written.
        ASSERT_GE(std::fputs("the holder's photograph", file.File()), 0);
        ASSERT_EQ(std::fflush(file.File()), 0);
        struct stat info
        {
        };
        ASSERT_EQ(::fstat(::fileno(file.File()), &info), 0);
        EXPECT_EQ(info.st_mode & ~row.widest & 07777, 0u);
        ASSERT_TRUE(file.Commit(error)) << error;
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, row.final);
    }
    ::umask(saved);
}

} // namespace
