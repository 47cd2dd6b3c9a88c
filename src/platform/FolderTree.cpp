#include "FolderTree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Deeper than this, a tree is left as it is rather than risking the stack.
constexpr int kMaxDepth = 256;

// Empties the folder open at fd (which this function closes): files and links are
// unlinked, subfolders opened with O_NOFOLLOW relative to their parent, emptied and
// removed.
void EmptyFolder(int fd, int depth)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    for (const std::string &name : names) {
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            continue;
        if ((errno != EISDIR && errno != EPERM) || depth >= kMaxDepth)
            continue;
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        EmptyFolder(child, depth + 1);
        ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(dir);
}

} // namespace

bool DeleteFolderTree(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty())
        return false;
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return S_ISLNK(st.st_mode) && ::unlink(path.constData()) == 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        EmptyFolder(fd, 0);
    return ::rmdir(path.constData()) == 0;
}

} // namespace platform
