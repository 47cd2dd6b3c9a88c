#include "FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

bool DeleteFolderTree(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            DeleteFolderTree(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
    return QDir().rmdir(folder);
}

} // namespace platform
