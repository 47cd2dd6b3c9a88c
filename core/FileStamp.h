#pragma once

#include <cstdint>

#include <sys/stat.h>

// Which file a path led to and what its size and times were, from fstat: when two
// stamps of a path are equal, its bytes are the same as before (unless they were
// rewritten within the file system's time resolution and at the same size).
namespace core {

struct FileStamp
{
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, modifiedNanoseconds = 0; // content written
    int64_t changed = 0, changedNanoseconds = 0; // also set whenever the modification time is set by hand

    static FileStamp Of(const struct stat &info)
    {
        return {uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size), int64_t(info.st_mtim.tv_sec),
            int64_t(info.st_mtim.tv_nsec), int64_t(info.st_ctim.tv_sec), int64_t(info.st_ctim.tv_nsec)};
    }
    bool operator==(const FileStamp &) const = default;
};

} // namespace core
