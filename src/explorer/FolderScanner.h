#pragma once

#include "platform/MessageTarget.h"
#include "platform/SupersedingWorkers.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

namespace explorer {

// One file of a folder listing, as the file system reported it when listed.
struct FileEntry
{
    QString name;
    int64_t size = 0;
    int64_t modifiedMs = 0; // last write, milliseconds since the epoch
};

struct FolderListing
{
    QString folder;
    QVector<FileEntry> files; // by name
    bool readable = false;    // the folder could be opened
};

// Lists the files of a folder: everything but folders (and links to folders) and hidden
// names, with size and last-write time. Files are never opened, so a FIFO, an unreadable
// file or a huge picture costs the same as any other; a dangling link or a link loop is
// listed with the link's own facts. stillWanted is asked now and then; when it says no
// the listing stops early. Any thread.
FolderListing ListFolderFiles(const QString &folder, const std::function<bool()> &stillWanted = {});

// Lists folders off the user interface thread for one file list: each StartScan runs a
// worker thread, and a newer scan (or Cancel) supersedes the earlier ones, which stop
// and never report. A finished scan posts msg::kFolderListed to the target with
// wparam = the scan number and data = its FolderListing; the receiver takes it only
// when IsCurrent(wparam).
//
// Owned and called on the UI thread; the destructor supersedes every scan and joins
// every worker.
class FolderScanner
{
public:
    explicit FolderScanner(platform::MessageHandle target = {});

    void SetTarget(const platform::MessageHandle &target) { m_target = target; }
    uint64_t StartScan(const QString &folder);
    void Cancel() { m_workers.Supersede(); }
    bool IsCurrent(uint64_t scan) const { return m_workers.IsCurrent(scan); }
    static FolderListing ListingOf(const platform::Message &completion);

private:
    platform::MessageHandle m_target;
    platform::SupersedingWorkers m_workers;
};

} // namespace explorer

Q_DECLARE_METATYPE(explorer::FolderListing)
