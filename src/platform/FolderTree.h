#pragma once

#include <QString>

namespace platform {

// Deletes a folder with everything in it. A symbolic link is never followed, the folder
// itself included: a link is removed as a name, whatever it points to, and a link given
// as the folder is removed in place of a folder. Each folder is opened without following
// links and emptied through its open handle, so a folder swapped for a link while the
// tree is deleted is not followed either. Failures are skipped. True when the folder
// (or the link given for it) is gone.
bool DeleteFolderTree(const QString &folder);

} // namespace platform
