/*
 * Reads a folder into a sorted listing, either directly or on a worker thread that posts the
 * result as a message. The worker holds its own copies of the folder and target and touches no
 * scanner members.
 */
#include "FolderScanner.h"

#include "platform/Messages.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace explorer {

namespace {

int64_t ModifiedMs(const struct stat &st)
{
    // Widened to 64 bits before multiplying; 5 s and 250,000,000 ns give 5250.
    return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

} // namespace

FolderListing ListFolderFiles(const QString &folder, const std::function<bool()> &stillWanted)
{
    FolderListing listing;
    listing.folder = folder;
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return listing;
    listing.readable = true;
    const int fd = dirfd(dir);
    int seen = 0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') // ".", ".." and hidden names
            continue;
        // Spares a stat call where the file system reports the type; links and unknown types are
        // settled by the S_ISDIR test below.
        if (entry->d_type == DT_DIR)
            continue;
        // Asks at every 256th entry that gets this far. Stopping leaves a partial listing that
        // still has readable set.
        if (stillWanted && (++seen & 255) == 0 && !stillWanted())
            break;
        struct stat st;
        // Through a link to what it names; a link that names nothing is listed itself.
        if (fstatat(fd, entry->d_name, &st, 0) != 0 && fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was read
        if (S_ISDIR(st.st_mode))
            continue;
        listing.files.push_back({QFile::decodeName(entry->d_name), int64_t(st.st_size), ModifiedMs(st)});
    }
    closedir(dir);
    // Names differing only in case are ordered by the exact comparison, "A.txt" before "a.txt", so
    // the order does not depend on readdir.
    std::sort(listing.files.begin(), listing.files.end(), [](const FileEntry &a, const FileEntry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return listing;
}

FolderScanner::FolderScanner(platform::MessageHandle target) : m_target(std::move(target)) {}

uint64_t FolderScanner::StartScan(const QString &folder)
{
    return m_workers.Start([folder, target = m_target](uint64_t scan, const std::function<bool()> &stillWanted) {
        FolderListing listing = ListFolderFiles(folder, stillWanted);
        // Asked again because a stopped listing looks like a finished one.
        if (stillWanted()) {
            platform::Message completion;
            completion.id = msg::kFolderListed;
            completion.wparam = static_cast<intptr_t>(scan);
            completion.text = folder;
            completion.data = QVariant::fromValue(std::move(listing));
            target.Post(completion);
        }
    });
}

FolderListing FolderScanner::ListingOf(const platform::Message &completion)
{
    // A message without a listing yields an empty one with readable false.
    return completion.data.value<FolderListing>();
}

} // namespace explorer
